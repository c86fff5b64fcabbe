#include "fitter/ftcl/edits/ftcl_eco_clk_pulse.h"

#include "fitter/ftcl/edits/ftcl_eco_connect.h"
#include "fitter/ftcl/edits/ftcl_eco_names.h"
#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "platform/device/dygr_route_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/routing/cdb_re_routing.h"

#include <algorithm>
#include <deque>
#include <map>
#include <unordered_map>

namespace {

enum class SEARCH { FORWARD, BACKWARD };

/// The shortest way from `start` to an element of that kind, in signal order and without `start`; empty if there is
/// none.
std::vector<GID> find_path(const DYGR_ROUTE_INFO& graph, GID start, SEARCH direction, DEVICE_ELEMENT kind,
                           GID excluded = GID::NONE)
{
    std::unordered_map<GID, GID> reached_from{{start, GID::NONE}};
    for (std::deque<GID> queue{start}; !queue.empty(); queue.pop_front()) {
        const GID element = queue.front();
        if (element != start && element != excluded && graph.get_dev_element_from_gid(element) == kind) {
            std::vector<GID> path;
            for (GID step = element; step != start; step = reached_from[step])
                path.push_back(step);
            if (direction == SEARCH::FORWARD)
                std::ranges::reverse(path);
            return path;
        }
        for (GID next : direction == SEARCH::FORWARD ? graph.fanout_gids(element) : graph.fanin_gids(element)) {
            if (reached_from.emplace(next, element).second)
                queue.push_back(next);
        }
    }
    return {};
}

/// The sector muxes on a clock route: the pulse generator branches off at `input` and joins again at `output`.
struct CLOCK_MUXES {
    RECORD_ID input = RECORD_ID::NONE;
    RECORD_ID upper = RECORD_ID::NONE;
    RECORD_ID output = RECORD_ID::NONE;

    CLOCK_MUXES(const CDB_RE_ROUTING& routing, RECORD_ID sink)
    {
        const DYGR_ROUTE_INFO& graph = routing.get_dygr_route_info();
        for (RECORD_ID record = sink; record != RECORD_ID::NONE; record = routing.get_parent(record)) {
            const GID gid = routing.get_gid(record);
            if (gid == GID::NONE || graph.get_dev_element_from_gid(gid) != DEVICE_ELEMENT::SCLKMUX_RE)
                continue;
            (!graph.is_pulse_side_mux(gid) ? input : output == RECORD_ID::NONE ? output : upper) = record;
        }
    }
};

RECORD_ID append_path(CDB_RE_ROUTING_MODIFIER& modifier, RECORD_ID parent, const std::vector<GID>& path)
{
    for (GID element : path)
        parent = modifier.append_child(parent, element);
    return parent;
}

/// Moves the part of the clock tree below the output mux onto the pulse, and feeds the generator's two inputs.
bool splice_into_route(const CDB_ATOM_NODE* pulse, const CLOCK_MUXES& muxes, CDB_RE_ROUTING_MODIFIER& modifier)
{
    const CDB_RE_ROUTING& routing = modifier.get_routing();
    const DYGR_ROUTE_INFO& graph = routing.get_dygr_route_info();
    const GID input_mux = routing.get_gid(muxes.input);
    const auto output =
        find_path(graph, routing.get_gid(muxes.output), SEARCH::BACKWARD, DEVICE_ELEMENT::CLK_PULSE_OUTPUT);
    if (output.empty())
        return ftcl_eco_refuse("Could not find CLK_PULSE_OUTPUT node from SCLKMUX_RE");
    const auto direct = find_path(graph, input_mux, SEARCH::FORWARD, DEVICE_ELEMENT::CLK_PULSE_INPUT);
    if (direct.empty())
        return ftcl_eco_refuse("Could not find CLK_PULSE_INPUT::DIRECT_IN node from SCLKMUX_RE");
    const auto delayed = find_path(graph, input_mux, SEARCH::FORWARD, DEVICE_ELEMENT::CLK_PULSE_INPUT, direct.back());
    if (delayed.empty())
        return ftcl_eco_refuse("Could not find CLK_PULSE_INPUT::DELAY_IN node from SCLKMUX_RE");

    // The virtual sink marks the stretch that becomes unused, until the input mux has other children.
    const RECORD_ID unused = modifier.insert_virtual_sink(routing.get_parent(muxes.output));
    const RECORD_ID source = modifier.insert_source({pulse->get_id(), OUTPUT_PORT::DB_OPORT_PULSE});
    modifier.move_tree_under(append_path(modifier, source, output), muxes.output);
    modifier.insert_sink(append_path(modifier, muxes.input, direct), {pulse->get_id(), INPUT_PORT::DB_IPORT_DIRECT_IN});
    modifier.insert_sink(append_path(modifier, muxes.input, delayed), {pulse->get_id(), INPUT_PORT::DB_IPORT_DELAY_IN});
    modifier.erase_leaf(unused);
    return true;
}

bool ftcl_eco_route_clk_pulse(const CDB_ATOM_NODE* pulse, CDB_RE_ROUTING_MODIFIER& modifier)
{
    const CDB_ATOM_OTERM* output = pulse->get_output_term_by_type(OUTPUT_PORT::DB_OPORT_PULSE);
    if (!output)
        return ftcl_eco_refuse("Failed to get clk_pulse oterm: %s", pulse->get_string_hpath());
    const CDB_ATOM_ITERM* sink = output->get_first_fanout();
    if (!sink)
        return ftcl_eco_refuse("Failed to get fanout of clk_pulse: %s", pulse->get_string_hpath());
    const RECORD_ID leaf = modifier.get_routing().find(sink);
    if (leaf == RECORD_ID::NONE)
        return ftcl_eco_refuse("Iterm %s has no associated routing", sink->get_my_node()->get_string_hpath());
    const CLOCK_MUXES muxes(modifier.get_routing(), leaf);
    if (muxes.upper == RECORD_ID::NONE || muxes.input == RECORD_ID::NONE)
        return ftcl_eco_refuse("Could not find SCLKMUX_RE gids in routing");
    return splice_into_route(pulse, muxes, modifier);
}

CDB_ATOM_OTERM* clock_operand(const std::string& name)
{
    CDB_ATOM_OTERM* clock = ftcl_eco_get_oterm_by_name(name);
    if (clock && clock->get_my_node()->is(ATOM_TYPE::PIN))
        clock = ftcl_eco_get_port_oterm(clock);
    const CDB_ATOM_NETLIST* netlist = clock ? clock->get_my_node()->get_parent_netlist() : nullptr;
    const auto is_elsewhere = [&](const CDB_ATOM_ITERM* sink) {
        return sink->get_my_node()->get_parent_netlist() != netlist;
    };
    if (!clock)
        ftcl_eco_note_refusal(stl_sprintf("Could not find oterm %s", name));
    else if (!netlist->is_modifiable())
        ftcl_eco_note_refusal(stl_sprintf("Cannot create an atom in the partition containing %s", name));
    else if (std::ranges::any_of(clock->fanout(), is_elsewhere))
        ftcl_eco_note_refusal(stl_sprintf("Oterm %s has cross-partition fanout", name));
    else if (ftcl_eco_get_routing().find(clock) == RECORD_ID::NONE)
        ftcl_eco_note_refusal(stl_sprintf("oterm %s has no routing", name));
    else
        return clock;
    return nullptr;
}

CDB_ATOM_NODE* add_pulse_generator(CDB_ATOM_OTERM* clock, GID site)
{
    FTCL_ECO_CONTEXT& context = FTCL_ECO_CONTEXT::get();
    CDB_ATOM_NODE* pulse = ftcl_eco_create_clk_pulse(*clock->get_my_node()->get_parent_netlist(), "clk_pulse");
    for (CDB_ATOM_ITERM* input : pulse->iterms())
        context.connect(input, clock, true, false, false);
    return context.set_location(pulse, site) ? pulse : nullptr;
}

bool ftcl_eco_vcm_insert_clk_pulse(ATCL_ARGS& args)
{
    ftcl_debug_print("insert_clk_pulse(%s)", ftcl_eco_arg(args, 1));
    CDB_ATOM_OTERM* clock = clock_operand(ftcl_eco_arg(args, 1));
    if (!clock)
        return false;

    CDB_RE_ROUTING& routing = ftcl_eco_get_routing();
    std::map<GID, CDB_ATOM_NODE*> pulse_by_site;
    for (RECORD_ID leaf : routing.leaves(routing.find(clock))) {
        CDB_ATOM_ITERM* sink = routing.get_iterm(leaf);
        const bool takes_clock = sink && sink->get_source() == clock && !sink->get_my_node()->is(ATOM_TYPE::CLK_PULSE);
        const GID site = takes_clock ? ftcl_eco_find_clk_pulse_gid(sink, routing) : GID::NONE;
        if (site == GID::NONE)
            continue;
        CDB_ATOM_NODE*& pulse = pulse_by_site[site];
        if (!pulse && !(pulse = add_pulse_generator(clock, site)))
            return ftcl_eco_refuse("The clock pulse block %u is taken", site);
        ftcl_eco_move_to_source(sink, pulse->get_single_oterm(), false);
    }
    CDB_RE_ROUTING_MODIFIER modifier(routing, "eco_route_clk_pulse");
    return std::ranges::all_of(pulse_by_site,
                               [&](const auto& entry) { return ftcl_eco_route_clk_pulse(entry.second, modifier); });
}

bool ftcl_eco_vcm_route_clk_pulse(ATCL_ARGS& args)
{
    ftcl_debug_print("route_clk_pulse(%s)", ftcl_eco_arg(args, 1));
    const CDB_ATOM_NODE* pulse = ftcl_eco_get_node_by_name(ftcl_eco_arg(args, 1));
    if (!pulse)
        return ftcl_eco_refuse("Failed to find clk_pulse node: %s", ftcl_eco_arg(args, 1));
    CDB_RE_ROUTING_MODIFIER modifier(ftcl_eco_get_routing(), "eco_route_clk_pulse");
    for (const CDB_ATOM_ITERM* input : pulse->iterms()) {
        if (const RECORD_ID old_branch = modifier.get_routing().find(input); old_branch != RECORD_ID::NONE)
            modifier.erase_leaf(old_branch);
    }
    return ftcl_eco_route_clk_pulse(pulse, modifier);
}

const FTCL_ECO_SUBCOMMANDS l_subcommands{
    {"insert_clk_pulse", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_insert_clk_pulse},
    {"route_clk_pulse", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_route_clk_pulse},
};

} // namespace

CDB_ATOM_NODE* ftcl_eco_create_clk_pulse(CDB_ATOM_NETLIST& netlist, std::string name)
{
    HDB_INSTANCE_NAME* iname = ftcl_eco_make_unique_name(name, "eco_clk_pulse", netlist);
    CDB_ATOM_NODE* clk_pulse = FTCL_ECO_CONTEXT::get().vcm.create_atom(
        ATOM_TYPE::CLK_PULSE, OUTPUT_PORT::DB_OPORT_PULSE, iname, &netlist, ATOM_MODE::NONE);
    clk_pulse->create_input_term(INPUT_PORT::DB_IPORT_DIRECT_IN);
    clk_pulse->create_input_term(INPUT_PORT::DB_IPORT_DELAY_IN);
    return clk_pulse;
}

GID ftcl_eco_find_clk_pulse_gid(const CDB_ATOM_ITERM* iterm, const CDB_RE_ROUTING& routing)
{
    const DYGR_ROUTE_INFO& graph = routing.get_dygr_route_info();
    for (RECORD_ID record = routing.find(iterm); record != RECORD_ID::NONE; record = routing.get_parent(record)) {
        // Only a sector mux feeds a pulse generator, and the elements below it have many fanouts.
        const GID gid = routing.get_gid(record);
        if (gid == GID::NONE || graph.get_dev_element_from_gid(gid) != DEVICE_ELEMENT::SCLKMUX_RE)
            continue;
        for (GID fanout : graph.fanout_gids(gid)) {
            if (graph.get_dev_element_from_gid(fanout) == DEVICE_ELEMENT::CLK_PULSE_INPUT)
                return graph.get_blc_place_block_gid(fanout);
        }
    }
    return GID::NONE;
}
