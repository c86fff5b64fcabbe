#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_blackbox.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/storage/design_image.h"
#include "platform/project/storage/sealed_file.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/timing/tdb_manager.h"

#include <bit>

namespace {

using IMAGE = QHD_DESIGN_IMAGE;

// Tables are sized by the next atom id, and walks recurse by level.
constexpr uint32_t MAX_ATOM_IDS = 1U << 24;
constexpr int MAX_NAME_DEPTH = 5000; // more than the longest name of a BLIF file has

template <typename E>
bool is_known(E value)
{
    return !enum_name(value).empty();
}

template <typename ITEMS>
auto& item_at(ITEMS& items, size_t position)
{
    qhd_expect(position < items.size(), "a reference leads nowhere");
    return items[position];
}

const DEV_DEVICE& create_device(const DEV_PARAMETERS& parameters)
{
    try {
        return DMGR_UTILITY::create_device(parameters);
    } catch (const USER_MEMORY_ERROR&) {
        throw; // the file is whole: the process lacks the room
    } catch (const USER_ERROR& error) {
        throw QHD_DAMAGE(error.what());
    }
}

class DESIGN_RESTORE {
public:
    explicit DESIGN_RESTORE(const IMAGE& image) : m_image(image), m_device(create_device(image.device)) {}

    std::unique_ptr<QHD_DESIGN> restore()
    {
        qhd_expect(m_image.next_id != ATOM_ID::NONE && index_of(m_image.next_id) <= MAX_ATOM_IDS, "bad atom count");
        m_is_id_taken.resize(index_of(m_image.next_id));
        CDB_ATOM_NODE::reset_next_id(m_image.next_id);

        m_design = std::make_unique<QHD_DESIGN>(restore_names());
        qhd_expect(!m_image.partitions.empty(), "it has no netlist");
        for (const IMAGE::PARTITION& partition : m_image.partitions)
            restore_partition(partition);
        check_boundaries();

        m_design->attach_device(m_device);
        restore_routing(m_design->get_chip().get_routing());
        restore_constraints(m_design->get_chip().get_constraints());
        restore_timing_data();
        for (const auto& [name, bytes] : m_image.models)
            m_design->set_model(name, bytes);
        return std::move(m_design);
    }

private:
    bool is_id(ATOM_ID id) const { return id != ATOM_ID::NONE && id < m_image.next_id; }
    bool is_place(GID gid) const { return gid == GID::NONE || m_device.get_xy(gid); }
    bool is_element(GID gid) const { return m_device.get_route_info().contains(gid); }

    std::unique_ptr<HDB_INSTANCE_NAME> restore_names()
    {
        auto root = std::make_unique<HDB_INSTANCE_NAME>();
        m_names = {root.get()};
        std::vector<int> depths{0};
        for (size_t position = 1; position < m_image.names.size(); ++position) {
            const IMAGE::NAME& name = m_image.names[position];
            depths.push_back(item_at(depths, name.parent) + 1);
            qhd_expect(!name.unit.empty() && name.unit.find(HDB_INSTANCE_NAME::SEPARATOR) == std::string::npos &&
                           depths.back() <= MAX_NAME_DEPTH,
                       "bad instance name");
            m_names.push_back(m_names[name.parent]->intern(name.unit));
            m_names.back()->set_flag(name.flags);
        }
        return root;
    }

    void restore_partition(const IMAGE::PARTITION& image)
    {
        HDB_INSTANCE_NAME* name = item_at(m_names, image.name);
        qhd_expect(is_known(image.kind) && is_known(image.snapshot) && m_partitions.empty() == (image.name == 0) &&
                       std::ranges::all_of(image.dangling_wires, [this](GID gid) { return is_element(gid); }),
                   "bad partition");
        QHD_PARTITION& partition =
            m_partitions.empty() ? m_design->get_top_partition()
                                 : m_design->add_partition(name, *item_at(m_partitions, image.parent), image.kind);
        m_partitions.push_back(&partition);

        QDB_STATE& state = partition.get_state();
        state.netlist = std::make_unique<CDB_ATOM_NETLIST>(name);
        restore_netlist(image.atoms, *state.netlist);
        state.snapshot = image.snapshot;
        state.dangling_wires = image.dangling_wires;
        state.set_read_only(image.is_read_only);
        if (!partition.is_top())
            link_to_box(partition);
    }

    void link_to_box(const QHD_PARTITION& partition)
    {
        const HDB_INSTANCE_NAME* name = partition.get_instance_name();
        const QHD_PARTITION& parent = *partition.get_parent();
        const auto found = m_boxes.find(name);
        qhd_expect(found != m_boxes.end() && found->second->get_parent_netlist() == parent.get_netlist() &&
                       !found->second->as_box()->get_child_netlist() && name != parent.get_instance_name() &&
                       name->is_at_or_below(parent.get_instance_name()),
                   "a partition has no box");
        found->second->as_box()->set_child_netlist(partition.get_netlist());
    }

    void restore_netlist(const std::vector<IMAGE::ATOM>& images, CDB_ATOM_NETLIST& netlist)
    {
        std::vector<CDB_ATOM_NODE*> atoms;
        for (const IMAGE::ATOM& image : images)
            atoms.push_back(restore_atom(image, netlist));

        for (size_t position = 0; position < images.size(); ++position) {
            for (CDB_ATOM_OTERM* oterm : atoms[position]->oterms()) {
                for (const IMAGE::SINK& sink : images[position].outputs[oterm->get_slot()].fanout) {
                    const auto inputs = item_at(atoms, sink.atom)->iterms();
                    CDB_ATOM_ITERM* iterm = item_at(inputs, sink.slot);
                    qhd_expect(!iterm->is_connected(), "an input has two sources");
                    iterm->connect_to(oterm);
                }
            }
        }
        qhd_expect(std::ranges::all_of(atoms, qhd_uses_only_known_ports), "an atom uses a port that its kind lacks");
    }

    CDB_ATOM_NODE* restore_atom(const IMAGE::ATOM& image, CDB_ATOM_NETLIST& netlist)
    {
        qhd_expect(is_id(image.id) && !m_is_id_taken[index_of(image.id)], "bad atom id");
        qhd_expect(is_known(image.type) && image.type != ATOM_TYPE::ANY && image.type != ATOM_TYPE::LCELL_PRIMITIVE,
                   "unknown kind of atom");
        qhd_expect(is_place(image.location), "an atom stands off the device");
        qhd_expect(image.name != 0, "an atom has no name");
        qhd_expect(std::max(image.inputs.size(), image.outputs.size()) <= UINT16_MAX, "too many terminals");
        m_is_id_taken[index_of(image.id)] = true;

        CDB_ATOM_NODE* atom = netlist.create_node(image.type, item_at(m_names, image.name), image.id);
        for (uint64_t bits = image.bits; bits != 0; bits &= bits - 1)
            atom->set_bit(static_cast<ATOM_BIT>(std::countr_zero(bits)));
        for (const auto& [parameter, value] : image.parameters)
            atom->set_parameter(parameter, value);
        for (const auto& [key, value] : image.metadata)
            atom->set_metadata(key, value);
        atom->set_location_index(image.location);
        atom->set_eplace_location(image.early_location);

        if (atom->is_box())
            create_box_terminals(image, atom);
        else
            create_terminals(image, atom);
        qhd_expect(atom->iterms().size() == image.inputs.size() && atom->oterms().size() == image.outputs.size(),
                   "an atom has a terminal twice");
        for (CDB_ATOM_ITERM* iterm : atom->iterms())
            restore_flags(image.inputs[iterm->get_slot()], iterm);
        return atom;
    }

    void create_box_terminals(const IMAGE::ATOM& image, CDB_ATOM_NODE* box)
    {
        qhd_expect(image.port_names.size() == image.inputs.size() + image.outputs.size(), "bad box");
        auto port_name = image.port_names.begin();
        for (size_t count = image.inputs.size(); count > 0; --count)
            box->as_box()->add_input(*port_name++);
        for (const IMAGE::OUTPUT& output : image.outputs)
            box->as_box()->add_output(*port_name++, item_at(m_names, output.name));
        m_boxes.emplace(box->get_instance_name(), box);
    }

    void create_terminals(const IMAGE::ATOM& image, CDB_ATOM_NODE* atom)
    {
        for (const IMAGE::INPUT& input : image.inputs)
            atom->create_input_term(input.port, input.index);
        for (const IMAGE::OUTPUT& output : image.outputs)
            atom->create_output_term(output.port, output.index, item_at(m_names, output.name));
        qhd_expect(!atom->is_port() || (image.inputs.size() == 1 && image.outputs.size() == 1), "bad port");
    }

    static void restore_flags(const IMAGE::INPUT& image, CDB_ATOM_ITERM* iterm)
    {
        if (image.tie != IMAGE::TIE::NONE)
            iterm->disconnect_from_source(image.tie == IMAGE::TIE::VCC ? CONNECT_STATE::VCC : CONNECT_STATE::GND);
        iterm->set_invert(image.is_inverted);
        iterm->set_global(image.global);
    }

    // A ring made of nothing but boundaries would keep a flattened walk going for ever. Every ring passes a box input.
    void check_boundaries() const
    {
        std::vector<const CDB_ATOM_ITERM*> box_inputs;
        for (const auto& [name, box] : m_boxes)
            box_inputs.insert(box_inputs.end(), box->iterms().begin(), box->iterms().end());
        for (const CDB_ATOM_ITERM* iterm : box_inputs) {
            for (size_t crossings = 0; iterm && iterm->get_source(CDB_TRAVERSE::LOCAL); ++crossings) {
                qhd_expect(crossings <= 2 * box_inputs.size() + m_boxes.size(), "partition ports form a ring");
                iterm = cdb_hier_get_equivalent_iterm(iterm->get_source(CDB_TRAVERSE::LOCAL));
            }
        }
    }

    void restore_routing(CDB_RE_ROUTING& routing) const
    {
        const IMAGE::ROUTING& image = m_image.routing;
        qhd_expect(image.parents.size() == image.values.size(), "bad routing");
        CDB_RE_ROUTING_MODIFIER modifier(routing, "restore");
        std::vector<RECORD_ID> records;
        for (size_t position = 0; position < image.values.size(); ++position) {
            const int32_t parent = image.parents[position];
            records.push_back(restore_record(
                modifier, image.values[position],
                parent == IMAGE::ROUTING::NO_PARENT ? RECORD_ID::NONE : item_at(records, static_cast<size_t>(parent))));
        }
    }

    RECORD_ID restore_record(CDB_RE_ROUTING_MODIFIER& modifier, int32_t value, RECORD_ID parent) const
    {
        const bool is_root = parent == RECORD_ID::NONE;
        qhd_expect(is_root || !modifier.get_routing().is_sink(parent), "a route goes on past its sink");
        if (value > IMAGE::ROUTING::VIRTUAL) {
            const CDB_ATOM_LOGICAL_PORT& port = item_at(m_image.routing.ports, static_cast<size_t>(value));
            qhd_expect(is_id(port.atom) && port.is_output == is_root, "a route has a bad end");
            return is_root ? modifier.insert_source(port) : modifier.insert_sink(parent, port);
        }
        qhd_expect(!is_root, "a route has no driver");
        if (value == IMAGE::ROUTING::VIRTUAL)
            return modifier.insert_virtual_sink(parent);
        const GID element{static_cast<uint32_t>(value)};
        qhd_expect(is_element(element), "a route leaves the device");
        return modifier.append_child(parent, element);
    }

    void restore_constraints(PLACE_CONSTRAINTS& constraints) const
    {
        const auto clip = [this](BBOX& box) { box = box.intersection(m_device.get_bounds()); };
        for (FMAIN_XACTO_REGION region : m_image.regions) {
            std::ranges::for_each(region.boxes, clip);
            constraints.add_region(std::move(region));
        }
        for (auto [atom, constraint] : m_image.constraints) {
            qhd_expect(is_id(atom) && (!constraint.region || *constraint.region < m_image.regions.size()),
                       "bad location constraint");
            for (auto& [source, where] : constraint.locked) {
                qhd_expect(is_place(where.site), "a constraint lies off the device");
                clip(where.box);
            }
            constraints.set(atom, std::move(constraint));
        }
    }

    void restore_timing_data() const
    {
        for (const CDB_RE_PRESSLACK& slack : m_image.preserved_slacks) {
            // An input that is fed inside its block has no wire, so its slack is filed under its atom's site.
            qhd_expect(m_device.get_xy(slack.gid).has_value(), "a slack belongs to no wire or site");
            m_design->get_chip().get_preserved_router_slacks().add(slack);
        }
        for (const auto& [atom, borrow] : m_image.borrow)
            qhd_expect(is_id(atom), "borrowed time belongs to no atom");
        TDB_MANAGER::get()->set_borrow_db(m_image.borrow);
    }

    const IMAGE& m_image;
    const DEV_DEVICE& m_device;
    std::unique_ptr<QHD_DESIGN> m_design;
    std::vector<HDB_INSTANCE_NAME*> m_names;
    std::vector<QHD_PARTITION*> m_partitions;
    std::unordered_map<const HDB_INSTANCE_NAME*, CDB_ATOM_NODE*> m_boxes;
    std::vector<bool> m_is_id_taken;
};

} // namespace

std::unique_ptr<QHD_DESIGN> qhd_restore_design(const QHD_DESIGN_IMAGE& image)
{
    return DESIGN_RESTORE(image).restore();
}
