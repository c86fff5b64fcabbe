#include "platform/project/source_design.h"

#include "platform/core/messages.h"
#include "platform/core/scope_guard.h"
#include "platform/core/user_error.h"
#include "platform/device/dev_device.h"
#include "platform/engines/placer/placer.h"
#include "platform/engines/router/vodaz.h"
#include "platform/netlist/blif_reader.h"
#include "platform/netlist/cdb_atom_blackbox.h"
#include "platform/placement/block_legality.h"
#include "platform/placement/place_db.h"
#include "platform/project/assignments.h"
#include "platform/project/init_files.h"
#include "platform/project/qhd_project.h"
#include "platform/project/routing_splitter.h"
#include "platform/project/source_digest.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"
#include "platform/timing/tdb_manager.h"

#include <algorithm>

namespace {

constexpr ATOM_ID FIRST_ATOM_ID{1};

std::vector<CDB_ATOM_NODE*> boxes_of(const CDB_ATOM_NETLIST& netlist)
{
    std::vector<CDB_ATOM_NODE*> boxes = netlist.nodes(CDB_TRAVERSE::LOCAL);
    std::erase_if(boxes, [](const CDB_ATOM_NODE* atom) { return !atom->is_box(); });
    return boxes;
}

/// Gives a design whose top partition is still empty the netlists of the source.
void read_partitions(QHD_DESIGN& design, const QHD_PROJECT& project)
{
    const ACF_MANAGER::BY_INSTANCE& assignments = ACF_MANAGER::get().get_all(PROJECT_OPTION::PARTITION);
    std::set<std::string> paths;
    for (const auto& [path, kind] : assignments)
        paths.insert(path);

    BLIF_DESIGN source = blif_read_file(project.get_source_path(), design.get_name_root(), paths);
    design.get_top_partition().get_state().netlist = std::move(source.top);
    for (std::unique_ptr<CDB_ATOM_NETLIST>& netlist : source.partitions) {
        HDB_INSTANCE_NAME* name = netlist->get_namespace().get_root();
        const std::string& kind = assignments.at(name->get_short_hpath()).get_string_value();
        QHD_PARTITION& parent = design.get_partition_of(netlist->get_parent_blackbox());
        design.add_partition(name, parent, *enum_from_name<PARTITION_KIND>(kind)).get_state().netlist =
            std::move(netlist);
    }
    for (const std::string& path : paths)
        if (!design.find_partition(path))
            throw USER_ERROR("PARTITION is assigned to {}, but the design has no instance of that name", path);

    for (const QHD_INIT_FILE& file : qhd_find_init_files(design, project.get_project_directory()))
        qhd_load_init_file(design, file);

    for (const QHD_PARTITION* partition : design.partitions())
        design.set_model(qhd_source_model_of(*partition), QHD_SOURCE_DIGEST(*partition->get_netlist()).get_text());
}

/// All that a netlist's neighbours in the hierarchy rely on: its ports, its boxes and theirs. Those that
/// were made for taps are not the source's, and the tap flow makes again what it lacks.
std::set<std::string> interface_of(const CDB_ATOM_NETLIST& netlist)
{
    const auto is_for_tap = [](const auto* named) {
        return named->get_instance_name()->test_flag(HDB_INSTANCE_NAME_FLAG::FITTER_CREATED);
    };
    std::set<std::string> ports;
    for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::LOCAL)) {
        if (atom->is(ATOM_TYPE::BOUNDARY_PORT) && !is_for_tap(atom))
            ports.insert(atom->get_string_hpath());
        if (const CDB_ATOM_BLACKBOX* box = atom->as_box()) {
            ports.insert(atom->get_string_hpath());
            for (const CDB_ATOM_ITERM* iterm : atom->iterms())
                ports.insert(fmt::format("{}|{}", atom->get_string_hpath(), box->get_port_name(iterm)));
            for (const CDB_ATOM_OTERM* oterm : atom->oterms())
                if (!is_for_tap(oterm))
                    ports.insert(fmt::format("{}|{}", atom->get_string_hpath(), box->get_port_name(oterm)));
        }
    }
    return ports;
}

/// What a preserved partition brings from the earlier fit.
struct PRESERVED {
    std::string name;
    std::unique_ptr<CDB_ATOM_NETLIST> netlist;
    std::unique_ptr<CDB_RE_ROUTING> routing;
    std::set<GID> dangling_wires;
    std::string source_digest;
};

std::vector<PRESERVED> take_preserved(QHD_DESIGN& design, const std::vector<std::string>& names)
{
    std::vector<PRESERVED> preserved;
    const QHD_ROUTING_SPLITTER splitter(design);
    for (const std::string& name : names) {
        const QHD_PARTITION* partition = design.find_partition(name);
        if (!partition)
            throw USER_ERROR("Cannot preserve {}: the final snapshot has no such partition", name);
        const std::string* digest = design.find_model(qhd_source_model_of(*partition));
        preserved.push_back({name, nullptr, splitter.get_routing_for_partition(*partition),
                             partition->get_state().dangling_wires, digest ? *digest : ""});
    }
    design.get_chip().set_atom_netlist(nullptr);
    design.get_chip().get_routing().clear();
    for (PRESERVED& contents : preserved)
        contents.netlist = std::move(design.find_partition(contents.name)->get_state().netlist);
    return preserved;
}

void put_back(QHD_DESIGN& design, PRESERVED contents)
{
    const QHD_PARTITION* partition = design.find_partition(contents.name);
    if (!partition)
        throw USER_ERROR("Cannot preserve {}: it is no longer a partition", contents.name);

    std::vector<std::string> changed_ports;
    std::ranges::set_symmetric_difference(interface_of(*contents.netlist), interface_of(*partition->get_netlist()),
                                          std::back_inserter(changed_ports));
    if (!changed_ports.empty())
        throw USER_ERROR("Cannot preserve {}: its boundary has changed at {}", contents.name, changed_ports.front());

    const std::string* digest = design.find_model(qhd_source_model_of(*partition));
    if (digest && *digest != contents.source_digest)
        qhd_warn_of_changed_preserved_source(contents.name);
    design.set_model(qhd_source_model_of(*partition), contents.source_digest);

    QDB_STATE& state = partition->get_state();
    state.snapshot = SNAPSHOT::FINAL;
    state.netlist = std::move(contents.netlist);
    state.routing = std::move(contents.routing);
    state.dangling_wires = std::move(contents.dangling_wires);
    state.set_read_only(true);
}

void link_boxes(const QHD_DESIGN& design)
{
    for (const QHD_PARTITION* partition : design.partitions())
        for (const CDB_ATOM_NODE* box : boxes_of(*partition->get_netlist()))
            box->as_box()->set_child_netlist(design.find_partition(box->get_instance_name())->get_netlist());
    design.get_chip().set_atom_netlist(design.get_top_netlist());
}

/// Moves the register into a LAB near its old place.
void settle_in_lab(CDB_CHIP_DB_ENTRY& chip, CDB_ATOM_NODE* fabric_register)
{
    CDB_ATOM_NETLIST& netlist = *fabric_register->get_parent_netlist();
    netlist.set_modifiable(true);
    SCOPE_GUARD close_again([&] { netlist.set_modifiable(false); });

    const XY tile = *chip.get_device().get_xy(fabric_register->get_location_index());
    CDB_RE_ROUTING_MODIFIER(chip.get_routing(), "settle").merge_at_routing_register(fabric_register);
    fabric_register->set_mode(ATOM_MODE::ALE_FF);
    fabric_register->clear_parameter(ATOM_PARAMETER::PULSE_WIDTH);
    fabric_register->clear_parameter(ATOM_PARAMETER::TIME_BORROW);
    const GID site = place_find_nearest_site(fabric_register, tile);
    if (site == GID::NONE)
        throw USER_ERROR("There is no room for the preserved register {}", fabric_register->get_string_hpath());
    fabric_register->set_location_index(site);
}

// A preserved fabric register on a route to or from replaced logic has lost the wire that it stood on.
void settle_stranded_registers(CDB_CHIP_DB_ENTRY& chip)
{
    int count = 0;
    for (CDB_ATOM_NODE* atom : chip.get_atom_netlist()->nodes()) {
        if (atom->is_route_register() && atom->is_placed() && !chip.get_routing().is_used(atom->get_location_index())) {
            settle_in_lab(chip, atom);
            ++count;
        }
    }
    if (count > 0)
        msg_info("Moved {} preserved fabric registers off routes of replaced logic", count);
}

// The fit changes nothing in a preserved partition, so what the replacement has upset there is mended first: the routes
// of registers that had to move, and of LUTs whose pins shift because a signal from outside became a constant.
void mend_preserved_routes(QHD_DESIGN& design)
{
    CDB_CHIP_DB_ENTRY& chip = design.get_chip();
    const std::vector<CDB_ATOM_ITERM*> unrouted = route_find_unrouted(chip.get_routing(), *chip.get_atom_netlist());
    if (unrouted.empty())
        return;

    VODAZ::INCREMENTAL_ROUTER router(chip, {});
    for (CDB_ATOM_ITERM* sink : unrouted)
        router.add_connection(sink);
    if (!router.route_all_new_connections().routing_succeeded())
        throw USER_ERROR("Cannot route the preserved logic at the boundary of the replaced logic");
    router.commit();
    qhd_split_routing_into_preserved_partitions(design);
}

void forget_replaced_data(QHD_DESIGN& design)
{
    CDB_CHIP_DB_ENTRY& chip = design.get_chip();
    chip.get_constraints().clear();

    TDB_BORROW_DB borrow = TDB_MANAGER::get()->get_borrow_db();
    std::erase_if(borrow, [&](const auto& entry) {
        const CDB_ATOM_NODE* atom = chip.get_atom_netlist()->get_atom_by_id(entry.first);
        return !atom || !atom->is_route_register();
    });
    TDB_MANAGER::get()->set_borrow_db(std::move(borrow));

    for (const CDB_RE_PRESSLACK_CONTAINER old = std::exchange(chip.get_preserved_router_slacks(), {});
         const CDB_RE_PRESSLACK& slack : old.records())
        if (chip.get_routing().is_used(slack.gid) || chip.get_place_db().get_atom(slack.gid))
            chip.get_preserved_router_slacks().add(slack);
    for (const QHD_PARTITION* partition : design.partitions())
        std::erase_if(partition->get_state().dangling_wires, [&](GID gid) { return !chip.get_routing().is_used(gid); });
}

/// A device many times the size of the one that the design would get costs as many times the time and memory.
void warn_of_oversized_device(const DEV_PARAMETERS& device, const DEV_DEMAND& demand)
{
    constexpr int64_t MANY_TIMES = 10;
    DEV_PARAMETERS suited = device;
    suited.width = suited.height = 0;
    try {
        suited = dev_size_for(suited, demand);
    } catch (const USER_ERROR&) {
        return; // no device has room for it, so none is too large
    }
    const int64_t tiles = int64_t{device.width} * device.height;
    const int64_t suited_tiles = int64_t{suited.width} * suited.height;
    if (tiles < MANY_TIMES * suited_tiles)
        return;
    msg_warning("The device of {}x{} tiles has {} times the tiles of the {}x{} that the design would get without a "
                "size, and takes as many times the time and memory to build",
                device.width, device.height, tiles / suited_tiles, suited.width, suited.height);
}

} // namespace

std::string qhd_source_model_of(const QHD_PARTITION& partition)
{
    return "source:" + partition.get_name();
}

std::unique_ptr<QHD_DESIGN> qhd_read_source_design(const QHD_PROJECT& project)
{
    CDB_ATOM_NODE::reset_next_id(FIRST_ATOM_ID);
    auto design = std::make_unique<QHD_DESIGN>(std::make_unique<HDB_INSTANCE_NAME>());
    read_partitions(*design, project);
    const DEV_DEMAND demand = place_estimate_demand(*design->get_top_netlist());
    const DEV_PARAMETERS device = dev_size_for(project.get_device_parameters(), demand);
    warn_of_oversized_device(device, demand);
    design->attach_device(DMGR_UTILITY::create_device(device));
    return design;
}

void qhd_replace_unpreserved_partitions(QHD_DESIGN& design, const QHD_PROJECT& project)
{
    std::vector<PRESERVED> preserved = take_preserved(design, project.get_preserved_partitions());
    design.clear_contents();
    read_partitions(design, project);
    for (PRESERVED& contents : preserved)
        put_back(design, std::move(contents));
    link_boxes(design);
    qhd_merge_partition_routing(design);
    settle_stranded_registers(design.get_chip());
    mend_preserved_routes(design);
    forget_replaced_data(design);
}

void qhd_warn_of_changed_preserved_source(std::string_view partition)
{
    msg_warning("The logic of {} has changed, but the partition is preserved and keeps its earlier logic", partition);
}
