#include "fitter/fdrgn/preservation/filter.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/preservation/debug.h"
#include "platform/core/files.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/project/qhd_partition.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <sstream>

namespace {

CDB_ATOM_NETLIST& bbic_state_netlist(const QDB_STATE& state)
{
    MSG_ASSERT_TEXT(state.netlist, "nm");
    return *state.netlist;
}

/// The inputs whose connection crosses the edge of the keep set.
BBIC_CUT_SET bbic_seed_cut_set(const BBIC_ATOM_SET& keep)
{
    BBIC_CUT_SET cut;
    for (const CDB_ATOM_NODE* atom : keep) {
        for (CDB_ATOM_ITERM* iterm : atom->iterms())
            if (const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::LOCAL))
                if (!keep.contains(source->get_my_node()))
                    cut.insert(iterm);
        for (const CDB_ATOM_OTERM* oterm : atom->oterms())
            for (CDB_ATOM_ITERM* iterm : oterm->fanout(CDB_TRAVERSE::LOCAL))
                if (!keep.contains(iterm->get_my_node()))
                    cut.insert(iterm);
    }
    return cut;
}

CONNECT_STATE bbic_cut_input_connect_state(const CDB_ATOM_ITERM* iterm)
{
    const INPUT_PORT port = iterm->get_port_type();
    const bool floats_high =
        port == INPUT_PORT::ANY_LUT_DATA || (port >= INPUT_PORT::DATAA && port <= INPUT_PORT::DATAG);
    return floats_high ? CONNECT_STATE::VCC : CONNECT_STATE::GND;
}

void erase_nets_of_dropped_atoms(CDB_RE_ROUTING_MODIFIER& modifier, const CDB_ATOM_NETLIST& netlist,
                                 const BBIC_ATOM_SET& keep)
{
    for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::LOCAL))
        if (!keep.contains(atom))
            for (const CDB_ATOM_OTERM* oterm : atom->oterms())
                if (const RECORD_ID root = modifier.get_routing().find(oterm); root != RECORD_ID::NONE)
                    modifier.erase(root);
}

void erase_dropped_elements(CDB_RE_ROUTING_MODIFIER& modifier, const BBIC_GID_SET& kept_gids)
{
    const CDB_RE_ROUTING& routing = modifier.get_routing();
    for (RECORD_ID root : routing.roots()) {
        for (RECORD_ID id : routing.subtree(root))
            if (routing.is_live(id) && routing.is_element(id) && !kept_gids.contains(routing.get_gid(id)))
                modifier.erase(id);
        if (routing.get_child_count(root) == 0)
            modifier.erase(root);
    }
}

void bbic_filter_routing(const QHD_PARTITION& partition, QDB_STATE& state, const BBIC_ATOM_SET& keep,
                         const BBIC_GID_SET& kept_gids)
{
    GEN_PROFILE_SCOPE scope("FDRGN", "bbic_filter_routing");
    if (!state.routing)
        return;
    CDB_RE_ROUTING& routing = *state.routing;
    routing.attach_atom_netlist(state.netlist.get());
    const size_t count_before = routing.get_live_count();

    static uint64_t dump_counter = 0;
    const bool dumps = cfg_is_on("bbic_filter_routing_debug");
    const auto dump = [&](std::string_view moment) {
        std::ostringstream file;
        routing.debug_dump(file);
        fio_write_file(stl_sprintf("bbic_filter_routing-%u-%s.rt", dump_counter, moment), file.view());
    };
    if (dumps)
        dump("pre");

    CDB_RE_ROUTING_MODIFIER modifier(routing, "bbic_filter_routing");
    erase_nets_of_dropped_atoms(modifier, *state.netlist, keep);
    erase_dropped_elements(modifier, kept_gids);

    fdrgn_debug_print("BBIC routing for partition %s routing=%u (was %u)", partition.get_name(),
                      routing.get_live_count(), count_before);
    if (dumps) {
        dump("post");
        ++dump_counter;
    }
}

void add_all_connections(BBIC_CUT_SET& cut, const CDB_ATOM_NODE* atom)
{
    cut.insert(atom->iterms().begin(), atom->iterms().end());
    for (const CDB_ATOM_OTERM* oterm : atom->oterms())
        for (CDB_ATOM_ITERM* iterm : oterm->fanout(CDB_TRAVERSE::LOCAL))
            cut.insert(iterm);
}

void bbic_filter_netlist(CDB_ATOM_NETLIST& netlist, const BBIC_ATOM_SET& keep, BBIC_CUT_SET& cut)
{
    const bool dumps = cfg_is_on("qhd_bbic_debug_high");
    if (dumps)
        bbic_dump_netlist(netlist, "pre");

    for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::LOCAL)) {
        if (keep.contains(atom))
            continue;
        if (atom->is_box() || atom->is_port())
            add_all_connections(cut, atom);
        else
            atom->set_bit(ATOM_BIT::FLAGGED_FOR_REMOVAL);
    }
    for (CDB_ATOM_ITERM* iterm : cut)
        iterm->disconnect_from_source(bbic_cut_input_connect_state(iterm));
    netlist.remove_flagged_nodes();

    fdrgn_debug_print("Post filter-netlist size=%u", netlist.size());
    if (dumps)
        bbic_dump_netlist(netlist, "post");
}

} // namespace

void bbic_create_depopulated_state(QHD_PARTITION& partition, const bbic_keep_record& record,
                                   const BBIC_GID_SET& kept_gids)
{
    const QDB_STATE& full = partition.get_state(PARTITION_STATE::DEFAULT);
    QDB_STATE& reduced = partition.create_state(PARTITION_STATE::BBIC_DEPOPULATED);
    reduced.snapshot = full.snapshot;
    reduced.netlist = bbic_state_netlist(full).deep_copy();
    reduced.port_map = full.port_map;
    reduced.dangling_wires = full.dangling_wires;
    if (full.routing)
        reduced.routing = std::make_unique<CDB_RE_ROUTING>(*full.routing);

    bbic_keep_record translated;
    bbic_translate_keep_set(translated, record, bbic_state_netlist(reduced));
    bbic_filter_partition_state(partition, reduced, translated.atoms, kept_gids);
    partition.set_active_state(PARTITION_STATE::BBIC_DEPOPULATED);
    reduced.set_read_only(true);
}

void bbic_translate_keep_set(bbic_keep_record& translated, const bbic_keep_record& source,
                             const CDB_ATOM_NETLIST& netlist)
{
    translated = {};
    for (const CDB_ATOM_NODE* original : source.atoms)
        if (const CDB_ATOM_NODE* copy = netlist.get_atom_by_id(original->get_id()))
            if (copy->get_parent_netlist() == &netlist)
                translated.atoms.insert(copy);
}

void bbic_filter_partition_state(const QHD_PARTITION& partition, QDB_STATE& state, const BBIC_ATOM_SET& keep,
                                 const BBIC_GID_SET& kept_gids)
{
    CDB_ATOM_NETLIST& netlist = bbic_state_netlist(state);
    BBIC_CUT_SET cut = bbic_seed_cut_set(keep);
    bbic_filter_routing(partition, state, keep, kept_gids);
    bbic_filter_netlist(netlist, keep, cut);
}

void bbic_preserve_hidden_slack_records(CDB_CHIP_DB_ENTRY& chip, const BBIC_GID_SET& kept_gids,
                                        const CDB_RE_PRESSLACK_CONTAINER& slacks)
{
    int count = 0;
    for (const CDB_RE_PRESSLACK& slack : slacks.records()) {
        if (!kept_gids.contains(slack.gid)) {
            chip.get_preserved_slacks_on_routing_hidden_by_bbic().add(slack);
            ++count;
        }
    }
    fdrgn_debug_print("BBIC Preserved %d slack records on hidden routing", count);
}
