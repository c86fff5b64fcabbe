#include "platform/timing/tdb_wire_annotator.h"

#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/placement/place_db.h"
#include "platform/placement/port_map.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"
#include "platform/timing/tdb_digest.h"

#include <algorithm>
#include <unordered_map>

namespace {

using NODE = TDB_NODE::KIND;

constexpr PICOSECONDS UNPLACED_DELAY = 250;
constexpr PICOSECONDS UNROUTED_CLOCK_DELAY = 600;

CDB_ATOM_ITERM* data_input_of_source(const CDB_ATOM_ITERM& iterm)
{
    const CDB_ATOM_OTERM* source = iterm.get_source();
    if (!source || !source->get_my_node()->is_route_register())
        return nullptr;
    return source->get_my_node()->get_input_term_by_type(INPUT_PORT::D);
}

PICOSECONDS delay_of(const CDB_RE_ROUTING& routing, RECORD_ID record)
{
    const DYGR_ROUTE_INFO& graph = routing.get_dygr_route_info();
    const GID gid = routing.get_gid(record);
    return graph.contains(gid) ? fdi_element_delay(graph.get_element(gid), routing.get_child_count(record)) : 0;
}

/// The same for all unrouted sinks of a clock, and that of the first branch once it has one: a guess by distance would
/// show skew that the clock network does not have.
PICOSECONDS estimate_clock(const CDB_RE_ROUTING& routing, RECORD_ID root)
{
    if (root == RECORD_ID::NONE)
        return UNROUTED_CLOCK_DELAY;
    PICOSECONDS delay = 0;
    for (RECORD_ID record = root; record != RECORD_ID::NONE; record = routing.get_first_child(record))
        delay += delay_of(routing, record);
    return delay;
}

/// When the signal reaches the end of a segment, counted from the driver.
struct SEGMENT_END {
    bool is_estimate;
    PICOSECONDS time;

    auto operator<=>(const SEGMENT_END&) const = default;
};

} // namespace

TDB_WIRE_ANNOTATOR::INPUT_STATE& TDB_WIRE_ANNOTATOR::state_of(const TDB_NODE& input)
{
    if (static_cast<size_t>(input.get_id()) >= m_inputs.size())
        m_inputs.resize(m_graph.get_node_capacity());
    return m_inputs[static_cast<size_t>(input.get_id())];
}

void TDB_WIRE_ANNOTATOR::mark(const TDB_NODE* input)
{
    if (!input || state_of(*input).is_marked)
        return;
    state_of(*input) = {std::nullopt, true};
    m_marked.push_back(input);
}

void TDB_WIRE_ANNOTATOR::mark_inputs(const CDB_ATOM_NODE& atom)
{
    for (const TDB_NODE* input : m_graph.nodes_of(&atom, NODE::INPUT))
        mark(input);
}

void TDB_WIRE_ANNOTATOR::mark_fanout(const CDB_ATOM_NODE& atom)
{
    for (const TDB_NODE* output : m_graph.nodes_of(&atom, NODE::OUTPUT))
        for (const TDB_EDGE* edge : output->fanout())
            mark(edge->get_dst_node());
}

void TDB_WIRE_ANNOTATOR::mark_location(GID location)
{
    const CDB_RE_ROUTING& routing = m_chip.get_routing();
    if (is_block_gid(location)) {
        for (const CDB_ATOM_NODE* neighbour : m_chip.get_place_db().get_ale_atoms_of(location))
            mark_inputs(*neighbour);
    } else if (routing.get_dygr_route_info().contains(location) && routing.is_used(location)) {
        for (const RECORD_ID leaf : routing.leaves(routing.find(location)))
            mark(m_graph.find(routing.get_iterm(leaf)));
    }
}

void TDB_WIRE_ANNOTATOR::mark_net(const CDB_ATOM_LOGICAL_PORT& driver)
{
    m_nets.insert(driver);
}

void TDB_WIRE_ANNOTATOR::annotate()
{
    for (const CDB_ATOM_LOGICAL_PORT& driver : std::exchange(m_nets, {}))
        mark_rerouted_sinks(driver);
    mark_register_chains();
    for (const TDB_NODE* input : m_marked) {
        state_of(*input).is_marked = false;
        if (!input->fanin().empty())
            annotate_input(*input->get_iterm());
    }
    m_marked.clear();
}

// One pass over the tree tells which sinks an edit reached, so that a new branch of a clock leaves the others alone.
void TDB_WIRE_ANNOTATOR::mark_rerouted_sinks(const CDB_ATOM_LOGICAL_PORT& driver)
{
    const CDB_ATOM_OTERM* oterm = m_chip.get_atom_netlist()->find_oterm(driver);
    if (!oterm || oterm->get_my_node()->is_route_register())
        return;
    const CDB_RE_ROUTING& routing = m_chip.get_routing();
    const RECORD_ID root = routing.find(driver);
    const PICOSECONDS clock_estimate = estimate_clock(routing, root);
    digest_tree(root);
    for (const CDB_ATOM_ITERM* sink : route_sinks_of(oterm)) {
        const RECORD_ID leaf = routing.find(sink);
        const bool is_in_tree = leaf != RECORD_ID::NONE && m_records[index_of(leaf)].walk == m_walk;
        const ROUTE_DIGEST digest = tdb_digest(is_in_tree ? m_records[index_of(leaf)].digest : 0, clock_estimate);
        const TDB_NODE* input = m_graph.find(sink);
        if (input && state_of(*input).digest != digest) {
            mark(input);
            state_of(*input).digest = digest;
        }
    }
}

void TDB_WIRE_ANNOTATOR::digest_tree(RECORD_ID root)
{
    const CDB_RE_ROUTING& routing = m_chip.get_routing();
    m_records.resize(std::max(m_records.size(), routing.capacity()));
    ++m_walk;
    if (root == RECORD_ID::NONE)
        return;
    for (const RECORD_ID record : routing.subtree(root)) {
        const ROUTE_DIGEST above = record == root ? 0 : m_records[index_of(routing.get_parent(record))].digest;
        m_records[index_of(record)] = {tdb_digest(above, routing.get_gid(record), delay_of(routing, record)), m_walk};
    }
}

// The segments around a route register are timed together.
void TDB_WIRE_ANNOTATOR::mark_register_chains()
{
    for (size_t next = 0; next < m_marked.size(); ++next) {
        const CDB_ATOM_ITERM* iterm = m_marked[next]->get_iterm();
        if (!iterm)
            continue;
        mark(m_graph.find(data_input_of_source(*iterm)));
        if (route_passes_through(iterm))
            mark_fanout(*iterm->get_my_node());
    }
}

void TDB_WIRE_ANNOTATOR::annotate_input(CDB_ATOM_ITERM& iterm)
{
    const CDB_ATOM_NODE& source = *iterm.get_source()->get_my_node();
    if (source.is_route_register()) {
        // With a driver above, it is reached from the first register of its chain.
        if (!route_driver_of(&iterm))
            set_delay(iterm, estimate(source, iterm));
    } else if (route_passes_through(&iterm)) {
        annotate_register_tree(iterm);
    } else {
        const auto routed = route_segment_delays(m_chip.get_routing(), &iterm);
        set_delay(iterm, routed ? routed->back() : estimate(source, iterm));
    }
}

// The connections through one register may disagree on when the signal reaches it. A route counts before an estimate
// and the earliest before the others, so each sink still has its whole delay.
void TDB_WIRE_ANNOTATOR::annotate_register_tree(CDB_ATOM_ITERM& first)
{
    std::vector<CDB_ATOM_ITERM*> inputs{&first};
    std::unordered_map<const CDB_ATOM_ITERM*, SEGMENT_END> reached;
    for (size_t next = 0; next < inputs.size(); ++next) {
        CDB_ATOM_ITERM* input = inputs[next];
        const CDB_ATOM_OTERM* onward = route_passes_through(input) ? input->get_my_node()->get_single_oterm() : nullptr;
        if (onward && onward->has_fanout()) {
            const std::vector<CDB_ATOM_ITERM*> fanout = onward->fanout();
            inputs.insert(inputs.end(), fanout.begin(), fanout.end());
            continue;
        }
        const std::vector<CDB_ATOM_ITERM*> ends = route_segments_of(input);
        const auto routed = route_segment_delays(m_chip.get_routing(), input);
        const std::vector<PICOSECONDS> delays = routed ? *routed : estimate_segments(ends);
        SEGMENT_END end{!routed, 0};
        for (size_t segment = 0; segment < ends.size(); ++segment) {
            end.time += delays[segment];
            SEGMENT_END& best = reached.try_emplace(ends[segment], end).first->second;
            best = std::min(best, end);
        }
    }
    for (const CDB_ATOM_ITERM* input : inputs) {
        const PICOSECONDS start = input == &first ? 0 : reached.at(data_input_of_source(*input)).time;
        set_delay(*input, std::max(0, reached.at(input).time - start));
    }
}

// Unplaced registers share the stretch between their placed neighbours evenly, as they do on a route.
std::vector<PICOSECONDS> TDB_WIRE_ANNOTATOR::estimate_segments(const std::vector<CDB_ATOM_ITERM*>& ends) const
{
    std::vector<PICOSECONDS> delays;
    for (size_t last = 0; last < ends.size(); ++last) {
        if (last + 1 < ends.size() && !ends[last]->get_my_node()->is_placed())
            continue;
        PICOSECONDS stretch = estimate(*ends[delays.size()]->get_source()->get_my_node(), *ends[last]);
        while (delays.size() <= last) {
            delays.push_back(stretch / static_cast<PICOSECONDS>(last + 1 - delays.size()));
            stretch -= delays.back();
        }
    }
    return delays;
}

PICOSECONDS TDB_WIRE_ANNOTATOR::estimate(const CDB_ATOM_NODE& source, const CDB_ATOM_ITERM& sink) const
{
    const CDB_ATOM_NODE& atom = *sink.get_my_node();
    const CDB_INPUT_DEFINITION* port = sink.get_definition();
    if (source.is_port() || atom.is_port() || (port && port->is_dedicated))
        return 0;
    if (sink.is_global() || (port && port->role == CDB_PORT_ROLE::CLOCK)) {
        const CDB_RE_ROUTING& routing = m_chip.get_routing();
        const bool is_direct = !sink.get_source()->get_my_node()->is_route_register();
        return estimate_clock(routing, is_direct ? routing.find(sink.get_source()) : RECORD_ID::NONE);
    }
    const std::optional<XY> from = m_chip.get_device().get_xy(source.get_location_index());
    const std::optional<XY> to = m_chip.get_device().get_xy(atom.get_location_index());
    if (!from || !to)
        return UNPLACED_DELAY;
    return U2B2_PORT_MAP_DB::is_fed_internally(&sink) ? 0 : fdi_estimate_delay(*from, *to);
}

void TDB_WIRE_ANNOTATOR::set_delay(const CDB_ATOM_ITERM& iterm, PICOSECONDS slow_hot)
{
    if (TDB_EDGE* edge = m_graph.find_edge_to(&iterm))
        m_graph.set_delays(*edge, tdb_scale_wire_delay(slow_hot));
}
