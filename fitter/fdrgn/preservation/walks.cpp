#include "fitter/fdrgn/preservation/walks.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/preservation/debug.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/project/qhd_partition.h"

#include <algorithm>

namespace {

using ATOMS = std::vector<const CDB_ATOM_NODE*>;
using NEIGHBOURS = ATOMS (*)(const CDB_ATOM_NODE*, CDB_TRAVERSE);

ATOMS sinks_of(const CDB_ATOM_NODE* atom, CDB_TRAVERSE traverse)
{
    ATOMS sinks;
    for (const CDB_ATOM_OTERM* oterm : atom->oterms())
        for (const CDB_ATOM_ITERM* iterm : oterm->fanout(traverse))
            if (!iterm->is_global())
                sinks.push_back(iterm->get_my_node());
    return sinks;
}

ATOMS drivers_of(const CDB_ATOM_NODE* atom, CDB_TRAVERSE traverse)
{
    ATOMS drivers;
    for (const CDB_ATOM_ITERM* iterm : atom->iterms())
        if (const CDB_ATOM_OTERM* source = iterm->get_source(traverse))
            drivers.push_back(source->get_my_node());
    return drivers;
}

bool add(BBIC_ATOM_SET& set, const CDB_ATOM_NODE* atom)
{
    return set.insert(atom).second;
}

bool add(BBIC_ATOM_SETS& sets, const CDB_ATOM_NODE* atom)
{
    return add(sets.at(atom->get_parent_netlist()), atom);
}

// With a list of its own in place of recursion: a path without registers can be as long as the netlist.
template <typename SETS>
int walk(const CDB_ATOM_NODE* start, NEIGHBOURS neighbours_of, CDB_TRAVERSE traverse, SETS& keep, SETS& boundary)
{
    add(keep, start);
    ATOMS passed{start};
    for (size_t next = 0; next < passed.size(); ++next) {
        for (const CDB_ATOM_NODE* neighbour : neighbours_of(passed[next], traverse)) {
            if (!add(keep, neighbour))
                continue;
            if (bbic_is_boundary_atom(neighbour))
                add(boundary, neighbour);
            else
                passed.push_back(neighbour);
        }
    }
    return static_cast<int>(passed.size());
}

bool is_input_port(const CDB_ATOM_NODE* atom)
{
    return atom->is_port() && !atom->is_output_port();
}

// A port of the device has no partition on its other side.
bool may_hide(const CDB_ATOM_NODE* port)
{
    static const bool is_on = cfg_is_on("bbic_hide_logic_to_preserved_partition");
    return is_on && port->is(ATOM_TYPE::BOUNDARY_PORT);
}

template <typename PREDICATE>
bool drives_any(const CDB_ATOM_OTERM* oterm, PREDICATE predicate)
{
    return oterm && std::ranges::any_of(oterm->fanout(), predicate);
}

struct PORT_STATISTIC {
    const CDB_ATOM_NODE* atom;
    int count;
};

void print_port_statistics(std::vector<PORT_STATISTIC> statistics)
{
    static const bool shows_all = cfg_is_on("bbic_show_all_keep_node_stat");
    if (!fdrgn_debug_level_enabled())
        return;
    std::ranges::stable_sort(statistics, {}, &PORT_STATISTIC::count);
    for (const auto& [atom, count] : statistics)
        if (shows_all || count > 1)
            fdrgn_debug_print(".... %s port(%s) led to %d keep nodes", is_input_port(atom) ? "input" : "output",
                              atom->get_string_hpath(), count);
}

} // namespace

void bbic_keep_ports_only(const CDB_ATOM_NETLIST& netlist, BBIC_ATOM_SET& keep)
{
    fdrgn_debug_print(".. BBIC to only remove all nodes in netlist (except bp of course)");
    for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::LOCAL))
        if (atom->is_port())
            keep.insert(atom);
}

void fdrgn_get_all_nodes_to_boundary_nodes(const CDB_ATOM_NETLIST& netlist, BBIC_ATOM_SET& keep)
{
    GEN_PROFILE_SCOPE scope("FDRGN", "fdrgn_get_all_nodes_to_boundary_nodes", "BBIC");
    fdrgn_debug_print(".. BBIC to only keep first nodes");
    const auto keep_with = [&](const CDB_ATOM_NODE* port, const ATOMS& neighbours) {
        keep.insert(port);
        keep.insert(neighbours.begin(), neighbours.end());
    };

    const std::vector<CDB_ATOM_NODE*> atoms = netlist.nodes(CDB_TRAVERSE::LOCAL);
    for (const CDB_ATOM_NODE* atom : atoms)
        if (is_input_port(atom))
            keep_with(atom, sinks_of(atom, CDB_TRAVERSE::FLATTEN));
    bbic_print_keep_stats(netlist, keep, "After keeping up to first node at the input");

    for (const CDB_ATOM_NODE* atom : atoms)
        if (atom->is_output_port())
            keep_with(atom, drivers_of(atom, CDB_TRAVERSE::LOCAL));
    bbic_print_keep_stats(netlist, keep, "After keeping up to first node at the output");
}

void fdrgn_get_all_nodes_to_boundary_registers(const CDB_ATOM_NETLIST& netlist, BBIC_ATOM_SET& keep,
                                               BBIC_ATOM_SET& forward_boundary, BBIC_ATOM_SET& backward_boundary)
{
    GEN_PROFILE_SCOPE scope("FDRGN", "fdrgn_get_all_nodes_to_boundary_registers", "BBIC");
    fdrgn_debug_print(".. BBIC to only keep nodes up to first registers");

    std::vector<PORT_STATISTIC> statistics;
    for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::LOCAL)) {
        if (atom->is_box() || (is_input_port(atom) && !bbic_hides_input_port(atom)))
            statistics.push_back({atom, bbic_walk_forward(atom, keep, forward_boundary)});
        if (atom->is_box() || (atom->is_output_port() && !bbic_hides_output_port(atom)))
            statistics.push_back({atom, bbic_walk_backward(atom, keep, backward_boundary)});
    }
    bbic_print_keep_stats(netlist, keep, "After expand to FF");
    print_port_statistics(std::move(statistics));
}

int bbic_walk_forward(const CDB_ATOM_NODE* start, BBIC_ATOM_SET& keep, BBIC_ATOM_SET& boundary)
{
    return walk(start, sinks_of, CDB_TRAVERSE::LOCAL, keep, boundary);
}

int bbic_walk_backward(const CDB_ATOM_NODE* start, BBIC_ATOM_SET& keep, BBIC_ATOM_SET& boundary)
{
    return walk(start, drivers_of, CDB_TRAVERSE::LOCAL, keep, boundary);
}

int bbic_walk_forward_hier(const CDB_ATOM_NODE* start, BBIC_ATOM_SETS& keep, BBIC_ATOM_SETS& boundary)
{
    return walk(start, sinks_of, CDB_TRAVERSE::FLATTEN, keep, boundary);
}

int bbic_walk_backward_hier(const CDB_ATOM_NODE* start, BBIC_ATOM_SETS& keep, BBIC_ATOM_SETS& boundary)
{
    return walk(start, drivers_of, CDB_TRAVERSE::FLATTEN, keep, boundary);
}

bool bbic_is_boundary_atom(const CDB_ATOM_NODE* atom)
{
    return (atom->is_ff() && !CUT_HIPI_UTIL::is_ff_bypassed(atom)) || atom->is_ram() || atom->is_mac();
}

bool bbic_hides_input_port(const CDB_ATOM_NODE* port)
{
    if (!may_hide(port))
        return false;
    const CDB_ATOM_ITERM* iterm = cdb_hier_get_equivalent_iterm(port->get_single_oterm());
    MSG_ASSERT(iterm);
    const CDB_ATOM_OTERM* source = iterm->get_source();
    return !source || !source->get_my_node()->is_modifiable();
}

bool bbic_hides_output_port(const CDB_ATOM_NODE* port)
{
    if (!may_hide(port))
        return false;
    const CDB_ATOM_OTERM* oterm = cdb_hier_get_equivalent_oterm(port->get_input_term_by_type(INPUT_PORT::D));
    MSG_ASSERT(oterm);
    return !drives_any(oterm, [](const CDB_ATOM_ITERM* sink) { return sink->get_my_node()->is_modifiable(); });
}

bool bbic_is_borrowing_register(const CDB_ATOM_NODE* atom)
{
    static const int borrow_threshold = cfg_get_int_value("fdrgn_bbic_tbff_threshold", 200);
    static const int width_threshold = cfg_get_int_value("fdrgn_bbic_pw_threshold", 2);
    static const bool is_debugging = cfg_is_on("fdrgn_bbic_tbff_debug");

    if (!atom->is_ff() || !atom->has_parameter(ATOM_PARAMETER::PULSE_WIDTH) ||
        !atom->has_parameter(ATOM_PARAMETER::TIME_BORROW))
        return false;
    const int64_t width = atom->get_parameter(ATOM_PARAMETER::PULSE_WIDTH);
    const int64_t borrow = atom->get_parameter(ATOM_PARAMETER::TIME_BORROW);
    if (is_debugging && (borrow > 0 || width > 0))
        fdrgn_debug_print("GQ: node %d has tborrow=%d and pw=%d", index_of(atom->get_id()), borrow, width);
    return borrow >= borrow_threshold || width >= width_threshold;
}

bool bbic_is_output_io_register(const CDB_ATOM_NODE* atom)
{
    return atom->is_ff() && drives_any(atom->get_output_term_by_type(OUTPUT_PORT::Q),
                                       [](const CDB_ATOM_ITERM* sink) { return sink->get_my_node()->is_io_obuf(); });
}

bool bbic_is_lut_driving_global(const CDB_ATOM_NODE* atom)
{
    return atom->is_lcell() &&
           drives_any(atom->get_output_term_by_type(OUTPUT_PORT::COMBOUT), &CDB_ATOM_ITERM::is_global);
}

bool bbic_skip_global_keep(const QHD_PARTITION& partition)
{
    static const bool keeps_registers = cfg_is_on("qhd_bbic_keep_reg");
    if (keeps_registers)
        return false;
    for (const QHD_PARTITION* level = &partition; level; level = level->get_parent())
        if (level->is_reconfigurable())
            return true;
    return partition.is_top();
}

bool bbic_keep_one_fanout(const CDB_ATOM_OTERM* oterm, BBIC_ATOM_SET& keep)
{
    const CDB_ATOM_NODE* chosen = nullptr;
    for (const CDB_ATOM_ITERM* iterm : oterm->fanout(CDB_TRAVERSE::LOCAL)) {
        const CDB_ATOM_NODE* sink = iterm->get_my_node();
        if (sink->is_port() || sink->is_box())
            continue;
        if (keep.contains(sink))
            return false;
        if (!chosen || sink->get_id() > chosen->get_id())
            chosen = sink;
    }
    return chosen && add(keep, chosen);
}

bool bbic_keep_chain_backward(BBIC_ATOM_SET& keep, const CDB_ATOM_NODE* atom)
{
    const size_t before = keep.size();
    while (const CDB_ATOM_OTERM* carry = atom->get_source_of(INPUT_PORT::CIN)) {
        atom = carry->get_my_node();
        if (!add(keep, atom))
            break;
    }
    return keep.size() > before;
}

bool bbic_keep_chain_forward(BBIC_ATOM_SET& keep, const CDB_ATOM_NODE* atom)
{
    const size_t before = keep.size();
    while (const CDB_ATOM_OTERM* carry = atom->get_output_term_by_type(OUTPUT_PORT::COUT)) {
        if (!carry->has_fanout() || carry->has_fanout_greater_than(1))
            break;
        atom = carry->get_first_fanout()->get_my_node();
        if (!add(keep, atom))
            break;
    }
    return keep.size() > before;
}
