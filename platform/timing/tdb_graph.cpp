#include "platform/timing/tdb_graph.h"

#include "platform/core/messages.h"
#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>
#include <mutex>

namespace {

using NODE = TDB_NODE::KIND;
using EDGE = TDB_EDGE::KIND;

/// Levels are spread out so that a cell can be put into a connection without raising all that follows.
constexpr int LEVEL_STEP = 4;
constexpr int UNVISITED = -1;
constexpr int ON_PATH = -2;

size_t index_of(NODE kind)
{
    return static_cast<size_t>(kind);
}

bool is_timed(const CDB_ATOM_NODE& atom)
{
    return atom.is_live() && !atom.is_hierarchy_boundary();
}

TDB_NODE* element_or_null(std::span<TDB_NODE* const> nodes, int slot)
{
    return static_cast<size_t>(slot) < nodes.size() ? nodes[static_cast<size_t>(slot)] : nullptr;
}

bool leads_to_clock(const TDB_NODE& node)
{
    for (const TDB_EDGE* edge : node.fanout())
        if (edge->get_kind() == EDGE::CLOCK || (edge->is_combinational() && edge->get_dst_node()->feeds_clock()))
            return true;
    return false;
}

} // namespace

std::span<TDB_NODE* const> TDB_GRAPH::nodes_of(const CDB_ATOM_NODE* atom, NODE kind) const
{
    if (!atom || index_of(atom->get_id()) >= m_atoms.size())
        return {};
    const ATOM_ENTRY& entry = m_atoms[index_of(atom->get_id())];
    return {entry.nodes[index_of(kind)].data(), entry.counts[index_of(kind)]};
}

TDB_NODE* TDB_GRAPH::find(const CDB_ATOM_ITERM* iterm) const
{
    return iterm ? element_or_null(nodes_of(iterm->get_my_node(), NODE::INPUT), iterm->get_slot()) : nullptr;
}

TDB_NODE* TDB_GRAPH::find(const CDB_ATOM_OTERM* oterm) const
{
    return oterm ? element_or_null(nodes_of(oterm->get_my_node(), NODE::OUTPUT), oterm->get_slot()) : nullptr;
}

TDB_EDGE* TDB_GRAPH::find_edge_to(const CDB_ATOM_ITERM* iterm) const
{
    const TDB_NODE* node = find(iterm);
    return node ? node->m_fanin : nullptr;
}

bool TDB_GRAPH::is_connected_as_in_netlist(const CDB_ATOM_ITERM& iterm) const
{
    const CDB_SIGNAL signal = iterm.get_signal();
    const TDB_EDGE* edge = find_edge_to(&iterm);
    return edge ? edge->m_source == find(signal.source) && edge->m_is_inverting == signal.inverted : !signal.source;
}

bool TDB_GRAPH::is_in_use(const TDB_NODE& node) const
{
    return node.m_slot < nodes_of(node.m_atom, node.m_kind).size();
}

std::vector<TDB_NODE*> TDB_GRAPH::nodes()
{
    std::vector<TDB_NODE*> in_use;
    in_use.reserve(m_nodes.size());
    for (TDB_NODE& node : m_nodes)
        if (is_in_use(node))
            in_use.push_back(&node);
    return in_use;
}

std::vector<TDB_NODE*> TDB_GRAPH::keepers() const
{
    std::vector<TDB_NODE*> keepers;
    for (const ATOM_ENTRY& entry : m_atoms) {
        const std::vector<TDB_NODE*>& nodes = entry.nodes[index_of(NODE::KEEPER)];
        keepers.insert(keepers.end(), nodes.begin(), nodes.begin() + entry.counts[index_of(NODE::KEEPER)]);
    }
    std::ranges::sort(keepers, {}, &TDB_NODE::get_id);
    return keepers;
}

std::vector<TDB_EDGE*> TDB_GRAPH::edges()
{
    std::vector<TDB_EDGE*> in_use;
    in_use.reserve(m_edges.size());
    for (TDB_EDGE& edge : m_edges)
        if (edge.m_source)
            in_use.push_back(&edge);
    return in_use;
}

// Following the netlist

void TDB_GRAPH::update_atoms(std::span<CDB_ATOM_NODE* const> atoms)
{
    // Old connections go before new ones come, so that no loop shows up that the design does not have.
    for (const CDB_ATOM_NODE* atom : atoms)
        drop_stale_connections(*atom);
    for (CDB_ATOM_NODE* atom : atoms)
        update_cell(*atom);
    for (const CDB_ATOM_NODE* atom : atoms)
        add_connections(*atom);
}

void TDB_GRAPH::drop_stale_connections(const CDB_ATOM_NODE& atom)
{
    for (const TDB_NODE* node : nodes_of(&atom, NODE::INPUT)) {
        const CDB_ATOM_ITERM* iterm = is_timed(atom) ? node->get_iterm() : nullptr;
        if (node->m_fanin && (!iterm || node->m_fanin->m_source != find(iterm->get_source())))
            unlink(*node->m_fanin);
    }
}

void TDB_GRAPH::update_cell(CDB_ATOM_NODE& atom)
{
    if (index_of(atom.get_id()) >= m_atoms.size())
        m_atoms.resize(index_of(atom.get_id()) + 1);
    const bool timed = is_timed(atom);
    if (timed)
        tdb_describe_cell(atom, m_cell);
    else
        m_cell = {};
    resize(atom, NODE::INPUT, timed ? atom.iterms().size() : 0);
    resize(atom, NODE::OUTPUT, timed ? atom.oterms().size() : 0);
    resize(atom, NODE::KEEPER, static_cast<size_t>(m_cell.keepers));
    update_arcs(atom, m_cell);
}

void TDB_GRAPH::resize(CDB_ATOM_NODE& atom, NODE kind, size_t count)
{
    ATOM_ENTRY& entry = m_atoms[index_of(atom.get_id())];
    std::vector<TDB_NODE*>& nodes = entry.nodes[index_of(kind)];
    nodes.reserve(count);
    while (nodes.size() < count) {
        TDB_NODE& node = m_nodes.emplace_back();
        node.m_atom = &atom;
        node.m_id = static_cast<int>(m_nodes.size() - 1);
        node.m_slot = static_cast<uint16_t>(nodes.size());
        node.m_kind = kind;
        nodes.push_back(&node);
    }
    m_edge_into.resize(m_nodes.size());
    entry.counts[index_of(kind)] = static_cast<uint16_t>(count);
}

std::pair<TDB_NODE*, TDB_NODE*> TDB_GRAPH::ends_of(const CDB_ATOM_NODE& atom, const TDB_ARC& arc) const
{
    const NODE from = arc.kind == EDGE::LAUNCH ? NODE::KEEPER : NODE::INPUT;
    const NODE to = arc.kind == EDGE::LAUNCH || arc.kind == EDGE::CELL ? NODE::OUTPUT : NODE::KEEPER;
    return {element_or_null(nodes_of(&atom, from), arc.from), element_or_null(nodes_of(&atom, to), arc.to)};
}

void TDB_GRAPH::update_arcs(const CDB_ATOM_NODE& atom, const TDB_CELL& cell)
{
    std::vector<TDB_EDGE*>& edges = m_atoms[index_of(atom.get_id())].arcs;
    const auto is_edge_of = [&](const TDB_EDGE* edge, const TDB_ARC& arc) {
        return edge->m_kind == arc.kind && std::pair(edge->m_source, edge->m_destination) == ends_of(atom, arc);
    };
    const auto kept =
        std::mismatch(edges.begin(), edges.end(), cell.arcs.begin(), cell.arcs.end(), is_edge_of).first - edges.begin();
    for (; std::ssize(edges) > kept; edges.pop_back()) {
        unlink(*edges.back());
        m_free_edges.push_back(edges.back());
    }

    edges.reserve(cell.arcs.size());
    for (size_t index = 0; index < cell.arcs.size(); ++index) {
        const TDB_ARC& arc = cell.arcs[index];
        if (index == edges.size()) {
            const auto [source, destination] = ends_of(atom, arc);
            edges.push_back(&new_edge());
            edges.back()->m_kind = arc.kind;
            link(*edges.back(), *source, *destination);
        }
        set_delays(*edges[index], tdb_arc_delays(atom, arc));
        set_sense(*edges[index], arc.is_inverting);
    }
}

void TDB_GRAPH::add_connections(const CDB_ATOM_NODE& atom)
{
    for (TDB_NODE* node : nodes_of(&atom, NODE::INPUT)) {
        const CDB_SIGNAL signal = node->get_iterm()->get_signal();
        TDB_NODE* source = find(signal.source);
        if (!source)
            continue;
        TDB_EDGE*& edge = m_edge_into[static_cast<size_t>(node->m_id)];
        if (!edge) {
            edge = &new_edge();
            edge->m_kind = EDGE::INTERCONNECT;
        }
        if (!edge->m_source)
            link(*edge, *source, *node);
        set_sense(*edge, signal.inverted);
    }
}

// Edges

TDB_EDGE& TDB_GRAPH::new_edge()
{
    if (m_free_edges.empty()) {
        m_edges.emplace_back();
        m_edges.back().m_id = static_cast<int>(m_edges.size() - 1);
        return m_edges.back();
    }
    TDB_EDGE& edge = *m_free_edges.back();
    m_free_edges.pop_back();
    return edge;
}

void TDB_GRAPH::link(TDB_EDGE& edge, TDB_NODE& source, TDB_NODE& destination)
{
    edge.m_source = &source;
    edge.m_destination = &destination;
    edge.m_is_cut = edge.m_is_overridden = false;
    edge.m_previous_fanout = nullptr;
    edge.m_next_fanout = std::exchange(source.m_fanout, &edge);
    if (edge.m_next_fanout)
        edge.m_next_fanout->m_previous_fanout = &edge;
    TDB_EDGE*& place = destination.get_clock_edge() ? destination.m_fanin->m_next_fanin : destination.m_fanin;
    edge.m_next_fanin = std::exchange(place, &edge);

    if (edge.is_combinational())
        raise_levels(edge);
    if (!source.m_feeds_clock && edge.is_clock_path())
        update_clock_network(source);
    notify(edge);
}

void TDB_GRAPH::unlink(TDB_EDGE& edge)
{
    notify(edge);
    TDB_NODE& source = *std::exchange(edge.m_source, nullptr);
    (edge.m_previous_fanout ? edge.m_previous_fanout->m_next_fanout : source.m_fanout) = edge.m_next_fanout;
    if (edge.m_next_fanout)
        edge.m_next_fanout->m_previous_fanout = edge.m_previous_fanout;
    TDB_EDGE** place = &edge.m_destination->m_fanin;
    while (*place != &edge)
        place = &(*place)->m_next_fanin;
    *place = edge.m_next_fanin;

    m_needs_levelling |= m_has_loops;
    if (source.m_feeds_clock)
        update_clock_network(source);
}

void TDB_GRAPH::set_sense(TDB_EDGE& edge, bool is_inverting)
{
    if (std::exchange(edge.m_is_inverting, is_inverting) != is_inverting)
        notify(edge);
}

void TDB_GRAPH::set_delays(TDB_EDGE& edge, const TDB_DELAYS& delays)
{
    if (edge.m_is_overridden || edge.m_delays == delays)
        return;
    edge.m_delays = delays;
    notify(edge);
}

void TDB_GRAPH::override_delays(TDB_EDGE& edge, const TDB_DELAYS& delays)
{
    drop_override(edge);
    set_delays(edge, delays);
    edge.m_is_overridden = true;
}

bool TDB_GRAPH::drop_override(TDB_EDGE& edge)
{
    return std::exchange(edge.m_is_overridden, false);
}

void TDB_GRAPH::notify(const TDB_EDGE& edge) const
{
    if (m_listener)
        m_listener->on_edge_changed(edge);
}

// Levels and loops

void TDB_GRAPH::raise_levels(const TDB_EDGE& edge)
{
    m_needs_levelling |= m_has_loops;
    if (m_needs_levelling || edge.m_source->m_level < edge.m_destination->m_level)
        return;
    std::vector<const TDB_EDGE*> pending{&edge};
    for (size_t next = 0; next < pending.size(); ++next) {
        TDB_NODE& node = *pending[next]->m_destination;
        if (node.m_level > pending[next]->m_source->m_level)
            continue;
        // Either the edge closes a loop, or so much moves that starting afresh is cheaper.
        if (&node == edge.m_source || pending.size() > m_edges.size()) {
            m_needs_levelling = true;
            return;
        }
        node.m_level = pending[next]->m_source->m_level + 1;
        if (m_listener)
            m_listener->on_level_raised(node);
        for (const TDB_EDGE* onward : node.fanout())
            if (onward->is_combinational())
                pending.push_back(onward);
    }
}

bool TDB_GRAPH::levelize()
{
    if (!std::exchange(m_needs_levelling, false))
        return false;
    m_has_loops = false;
    m_clock_ports.clear();
    for (TDB_EDGE& edge : m_edges)
        edge.m_is_cut = false;
    for (TDB_NODE& node : m_nodes) {
        node.m_level = UNVISITED;
        node.m_feeds_clock = false;
    }
    // By atom id and slot, not by node id: the order decides where a loop is cut.
    for (const NODE kind : {NODE::INPUT, NODE::OUTPUT, NODE::KEEPER})
        for (const ATOM_ENTRY& entry : m_atoms)
            for (TDB_NODE* node : entry.nodes[index_of(kind)])
                if (node->m_level == UNVISITED)
                    level_cone(*node);
    for (const TDB_EDGE& edge : m_edges)
        if (edge.m_source && edge.m_kind == EDGE::CLOCK)
            update_clock_network(*edge.m_source);
    tell_of_new_loops();
    return true;
}

// Paths around a loop have no start, so its registers count for nothing in a summary. That must not pass unsaid, but
// each stage times the design anew: a process tells of each loop once.
void TDB_GRAPH::tell_of_new_loops()
{
    static std::set<std::pair<ATOM_ID, std::string>> told;
    static std::mutex mutex;
    if (!m_has_loops)
        return;
    const std::scoped_lock lock(mutex);
    for (const TDB_EDGE& edge : m_edges) {
        if (!edge.m_is_cut || !edge.m_source)
            continue;
        const CDB_ATOM_NODE& atom = *edge.m_source->m_atom;
        if (told.emplace(atom.get_id(), atom.get_string_hpath()).second)
            msg_warning("A combinational loop through {} is cut for timing: the paths around it are not timed",
                        atom.get_string_hpath());
    }
}

/// Depth first against the edges, with a stack of its own: a carry chain can be very deep.
void TDB_GRAPH::level_cone(TDB_NODE& root)
{
    struct VISIT {
        TDB_NODE* node;
        TDB_EDGE* edge;
        int level = 0;
    };
    static thread_local std::vector<VISIT> path;
    const auto enter = [](TDB_NODE& node) {
        node.m_level = ON_PATH;
        path.push_back({&node, node.m_fanin});
    };

    for (enter(root); !path.empty();) {
        VISIT& visit = path.back();
        TDB_EDGE* edge = visit.edge;
        if (!edge) {
            visit.node->m_level = visit.level;
            path.pop_back();
        } else if (!edge->is_combinational()) {
            visit.edge = edge->m_next_fanin;
        } else if (edge->m_source->m_level == UNVISITED) {
            enter(*edge->m_source);
        } else if (edge->m_source->m_level == ON_PATH) {
            edge->m_is_cut = m_has_loops = true;
        } else {
            visit.level = std::max(visit.level, edge->m_source->m_level + LEVEL_STEP);
            visit.edge = edge->m_next_fanin;
        }
    }
}

void TDB_GRAPH::update_clock_network(TDB_NODE& start)
{
    if (m_needs_levelling)
        return;
    for (std::vector<TDB_NODE*> pending{&start}; !pending.empty();) {
        TDB_NODE& node = *pending.back();
        pending.pop_back();
        if (node.m_feeds_clock == leads_to_clock(node))
            continue;
        node.m_feeds_clock = !node.m_feeds_clock;
        if (node.m_atom->is_port() && node.m_feeds_clock)
            m_clock_ports.insert(node.m_atom->get_id());
        else if (node.m_atom->is_port())
            m_clock_ports.erase(node.m_atom->get_id());
        if (m_listener)
            m_listener->on_clock_network_changed(node);
        // Asking a clock's driver again for each of its sinks would take quadratic time.
        for (const TDB_EDGE* edge : node.fanin())
            if (edge->is_combinational() && edge->m_source->m_feeds_clock != node.m_feeds_clock)
                pending.push_back(edge->m_source);
    }
}
