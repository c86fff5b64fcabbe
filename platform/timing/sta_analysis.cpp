#include "platform/timing/sta_analysis.h"

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/routing/cdb_chip_db_entry.h"

namespace {

using NODE = TDB_NODE::KIND;
using EDGE = TDB_EDGE::KIND;

constexpr int LAST_LEVEL = STA_LEVEL_QUEUE::LAST_LEVEL;

size_t index_of(const TDB_NODE& node)
{
    return static_cast<size_t>(node.get_id());
}

TDB_DELAYS negated(TDB_DELAYS delays)
{
    for (PICOSECONDS& delay : delays)
        delay = -delay;
    return delays;
}

} // namespace

STA_ANALYSIS::STA_ANALYSIS(TDB_GRAPH& graph, const SDC_CONSTRAINTS& constraints, const TDB_CORNER_MANAGER& corners,
                           const TDB_BORROW_DB& borrow)
    : m_graph(graph), m_constraints(constraints), m_corners(corners), m_borrow(borrow)
{
}

// Noting what is stale

void STA_ANALYSIS::reset()
{
    m_rules.reset();
}

void STA_ANALYSIS::select(std::vector<SDC_EXCEPTION> selection)
{
    m_selection = std::move(selection);
    reset();
}

void STA_ANALYSIS::mark_atom(const CDB_ATOM_NODE& atom)
{
    if (!m_rules)
        return;
    m_check_default_clocks |= atom.is_port();
    for (const TDB_NODE* keeper : m_graph.nodes_of(&atom, NODE::KEEPER)) {
        // Its hold times are the atom's, and no times of its own show them.
        note_endpoint(*keeper);
        m_stale_keepers.push(*keeper);
        for (const TDB_EDGE* check : keeper->fanin())
            m_stale_tails.push(*check->get_src_node());
    }
    for (const TDB_NODE* output : m_graph.nodes_of(&atom, NODE::OUTPUT)) {
        if (output->feeds_clock())
            m_stale_clocks.push(*output);
        if (m_rules->has_throughs())
            mark_through_point(*output);
    }
}

void STA_ANALYSIS::mark_through_point(const TDB_NODE& output)
{
    m_through_marks.erase(output.get_id());
    if (const uint32_t marks = m_rules->get_through_marks(*output.get_atom()))
        m_through_marks[output.get_id()] = marks;
    m_stale_heads.push(output);
    m_stale_tails.push(output);
}

void STA_ANALYSIS::on_edge_changed(const TDB_EDGE& edge)
{
    if (!m_rules)
        return;
    const TDB_NODE& source = *edge.get_src_node();
    const TDB_NODE& destination = *edge.get_dst_node();
    if (edge.get_kind() == EDGE::CLOCK) {
        m_stale_keepers.push(destination);
        return;
    }
    if (edge.is_check())
        note_endpoint(destination);
    if (destination.feeds_clock())
        m_stale_clocks.push(destination);
    if (!source.is_keeper())
        m_stale_tails.push(source);
    if (!destination.is_keeper())
        m_stale_heads.push(destination);
}

void STA_ANALYSIS::on_level_raised(const TDB_NODE& node)
{
    m_stale_clocks.refile(node);
    m_stale_heads.refile(node);
    m_stale_tails.refile(node);
}

void STA_ANALYSIS::on_clock_network_changed(const TDB_NODE& node)
{
    if (!m_rules)
        return;
    m_stale_clocks.push(node);
    m_check_default_clocks |= node.get_atom()->is_port();
}

// Clocks and keepers

std::vector<std::string> STA_ANALYSIS::clock_port_names() const
{
    std::vector<std::string> names;
    if (m_constraints.clocks.empty())
        for (const ATOM_ID port : m_graph.get_clock_ports())
            names.push_back(CDB_CHIP_DB_ENTRY::get()->get_atom_netlist()->get_atom_by_id(port)->get_string_hpath());
    return names;
}

void STA_ANALYSIS::start()
{
    m_default_clocks = clock_port_names();
    m_rules.emplace(m_constraints, m_default_clocks, m_selection);
    m_heads.clear();
    m_tails.clear();
    m_clock_times.clear();
    m_through_marks.clear();
    m_stale_clocks = m_stale_keepers = m_stale_heads = m_stale_tails = {};
    for (const TDB_NODE* keeper : m_endpoint_changes.keepers)
        m_is_changed_endpoint[index_of(*keeper)] = false;
    m_endpoint_changes = {.all = true};
    for (const TDB_NODE* node : m_graph.nodes()) {
        if (node->is_keeper())
            m_stale_keepers.push(*node);
        if (node->feeds_clock())
            m_stale_clocks.push(*node);
        if (node->get_kind() == NODE::OUTPUT && m_rules->has_throughs())
            mark_through_point(*node);
    }
}

void STA_ANALYSIS::update_clocks()
{
    if (m_check_default_clocks) {
        m_check_default_clocks = false;
        if (clock_port_names() != m_default_clocks)
            reset();
    }
    if (!m_rules)
        start();
    if (m_heads.size() < m_graph.get_node_capacity()) {
        m_heads.resize(m_graph.get_node_capacity());
        m_tails.resize(m_graph.get_node_capacity());
    }
    while (const TDB_NODE* node = m_stale_clocks.pop_lowest(LAST_LEVEL))
        compute_clock_times(*node);
    while (const TDB_NODE* keeper = m_stale_keepers.pop_lowest(LAST_LEVEL))
        compute_keeper(*keeper);
}

void STA_ANALYSIS::compute_clock_times(const TDB_NODE& node)
{
    m_merger.clear();
    if (node.feeds_clock() && node.get_kind() == NODE::OUTPUT)
        m_rules->add_clock_sources(*node.get_atom(), m_merger);
    // A clock that is defined here hides those that arrive.
    const bool passes_clocks = node.feeds_clock() && m_merger.times().empty();
    for (const TDB_EDGE* edge : node.fanin()) {
        if (!passes_clocks || !edge->is_combinational())
            continue;
        for (STA_TIMES times : m_clock_times[edge->get_src_node()->get_id()].times()) {
            times.tag.flags ^= edge->is_inverting() ? STA_TAG::FALLING : 0;
            m_merger.add(times.delayed(edge->get_4_delays()));
        }
    }
    if (!m_clock_times[node.get_id()].assign(m_merger.times()))
        return;
    for (const TDB_EDGE* edge : node.fanout()) {
        if (edge->get_kind() == EDGE::CLOCK)
            m_stale_keepers.push(*edge->get_dst_node());
        else if (edge->is_clock_path())
            m_stale_clocks.push(*edge->get_dst_node());
    }
}

void STA_ANALYSIS::compute_keeper(const TDB_NODE& keeper)
{
    const CDB_ATOM_NODE& atom = *keeper.get_atom();
    STA_TIMES_MERGER heads;
    STA_TIMES_MERGER tails;
    if (atom.is_port())
        m_rules->add_port_times(atom, atom.is_output_port() ? tails : heads);
    else if (keeper.get_clock_edge())
        add_clocked_times(keeper, heads, tails);

    if (m_heads[index_of(keeper)].assign(heads.times()))
        for (const TDB_EDGE* launch : keeper.fanout())
            m_stale_heads.push(*launch->get_dst_node());
    if (m_tails[index_of(keeper)].assign(tails.times())) {
        note_endpoint(keeper);
        for (const TDB_EDGE* check : keeper.fanin())
            m_stale_tails.push(*check->get_src_node());
    }
}

void STA_ANALYSIS::add_clocked_times(const TDB_NODE& keeper, STA_TIMES_MERGER& heads, STA_TIMES_MERGER& tails)
{
    const CDB_ATOM_NODE& atom = *keeper.get_atom();
    const TDB_EDGE& clock_edge = *keeper.get_clock_edge();
    const TDB_DELAYS borrow = borrow_of(atom);
    TDB_DELAYS latency{};
    latency.fill(m_rules->get_pin_latency(atom));

    for (const STA_TIMES& at_pin : m_clock_times[clock_edge.get_src_node()->get_id()].times()) {
        const STA_TIMES clock = at_pin.delayed(clock_edge.get_4_delays()).delayed(latency);
        STA_TIMES head = clock.delayed({}, borrow);
        head.tag.marks = m_rules->get_start_marks(atom);
        heads.add(head);
        // A long path is worst against an early capture, and a short one against a late capture.
        STA_TIMES tail{clock.tag, negated(clock.late), negated(clock.early)};
        tail.tag.marks = m_rules->get_end_marks(atom);
        tails.add(tail.delayed({}, negated(borrow)));
    }
}

TDB_DELAYS STA_ANALYSIS::borrow_of(const CDB_ATOM_NODE& atom) const
{
    const auto stored = m_borrow.find(atom.get_id());
    if (stored == m_borrow.end())
        return {};
    TDB_DELAYS borrow = tdb_max_borrow(atom);
    for (size_t corner = 0; corner < borrow.size(); ++corner)
        borrow[corner] = std::clamp(stored->second[corner], 0, borrow[corner]);
    return borrow;
}

// Heads and tails

STA_TAG STA_ANALYSIS::tag_after(const TDB_NODE& node, STA_TAG tag)
{
    if (const auto marks = m_through_marks.find(node.get_id()); marks != m_through_marks.end())
        tag.marks = m_rules->unite(tag.marks, marks->second);
    return tag;
}

/// Gives the node the merged times. Answers whether they differ from those it had.
bool STA_ANALYSIS::store(const TDB_NODE& node, std::vector<STA_TIMES_LIST>& lists)
{
    if (m_through_marks.empty() || !m_through_marks.contains(node.get_id()))
        return lists[index_of(node)].assign(m_merger.times());
    STA_TIMES_MERGER marked;
    for (STA_TIMES times : m_merger.times()) {
        times.tag = tag_after(node, times.tag);
        marked.add(times);
    }
    return lists[index_of(node)].assign(marked.times());
}

void STA_ANALYSIS::update_heads(int level)
{
    while (const TDB_NODE* node = m_stale_heads.pop_lowest(level)) {
        m_merger.clear();
        for (const TDB_EDGE* edge : node->fanin())
            if (!edge->is_cut())
                for (const STA_TIMES& head : m_heads[index_of(*edge->get_src_node())].times())
                    m_merger.add(head.delayed(edge->get_4_delays()));
        if (!store(*node, m_heads))
            continue;
        for (const TDB_EDGE* edge : node->fanout()) {
            if (edge->is_combinational())
                m_stale_heads.push(*edge->get_dst_node());
            else if (edge->is_check())
                note_endpoint(*edge->get_dst_node());
        }
    }
}

void STA_ANALYSIS::update_tails(int level)
{
    while (const TDB_NODE* node = m_stale_tails.pop_highest(level)) {
        m_merger.clear();
        for (const TDB_EDGE* edge : node->fanout())
            add_tails_over(*edge, m_merger);
        if (store(*node, m_tails))
            for (const TDB_EDGE* edge : node->fanin())
                if (edge->is_combinational())
                    m_stale_tails.push(*edge->get_src_node());
    }
}

void STA_ANALYSIS::add_tails_over(const TDB_EDGE& edge, STA_TIMES_MERGER& tails) const
{
    if (edge.is_cut() || edge.get_kind() == EDGE::CLOCK)
        return;
    const TDB_NODE& destination = *edge.get_dst_node();
    const TDB_DELAYS early = edge.is_check() ? negated(tdb_hold_time(*destination.get_atom())) : edge.get_4_delays();
    for (STA_TIMES tail : m_tails[index_of(destination)].times()) {
        tail.tag.flags |= edge.get_kind() == EDGE::ASYNC ? STA_TAG::ASYNC : 0;
        tails.add(tail.delayed(early, edge.get_4_delays()));
    }
}

// What an endpoint summary must look at again

void STA_ANALYSIS::note_endpoint(const TDB_NODE& keeper)
{
    if (m_endpoint_changes.all)
        return;
    if (index_of(keeper) >= m_is_changed_endpoint.size())
        m_is_changed_endpoint.resize(m_graph.get_node_capacity());
    if (!m_is_changed_endpoint[index_of(keeper)])
        m_endpoint_changes.keepers.push_back(&keeper);
    m_is_changed_endpoint[index_of(keeper)] = true;
}

STA_ANALYSIS::ENDPOINT_CHANGES STA_ANALYSIS::take_endpoint_changes()
{
    update_clocks();
    update_heads(LAST_LEVEL);
    for (const TDB_NODE* keeper : m_endpoint_changes.keepers)
        m_is_changed_endpoint[index_of(*keeper)] = false;
    return std::exchange(m_endpoint_changes, {});
}

// Questions

void STA_ANALYSIS::update()
{
    update_clocks();
    update_heads(LAST_LEVEL);
    update_tails(0);
}

STA_RULES& STA_ANALYSIS::get_rules()
{
    update_clocks();
    return *m_rules;
}

std::span<const STA_TIMES> STA_ANALYSIS::get_heads(const TDB_NODE& node)
{
    update_clocks();
    if (!node.is_keeper())
        update_heads(node.get_level());
    return m_heads[index_of(node)].times();
}

std::span<const STA_TIMES> STA_ANALYSIS::get_tails(const TDB_NODE& node)
{
    update_clocks();
    if (!node.is_keeper())
        update_tails(node.get_level());
    return m_tails[index_of(node)].times();
}

std::span<const STA_TIMES> STA_ANALYSIS::get_clock_times(const TDB_NODE& node)
{
    update_clocks();
    const auto found = m_clock_times.find(node.get_id());
    return found == m_clock_times.end() ? std::span<const STA_TIMES>() : found->second.times();
}

void STA_ANALYSIS::visit_slacks(const TDB_NODE& node, STA_SCOPE scope, const VISITOR& visit)
{
    if (!node.is_keeper()) {
        const std::span<const STA_TIMES> heads = get_heads(node);
        if (!heads.empty())
            visit_pairs(heads, get_tails(node), scope, visit);
        return;
    }
    for (const TDB_EDGE* check : node.fanin())
        visit_slacks(*check, scope, visit);
}

void STA_ANALYSIS::visit_slacks(const TDB_EDGE& edge, STA_SCOPE scope, const VISITOR& visit)
{
    if (!edge.get_src_node())
        return;
    const std::span<const STA_TIMES> heads = get_heads(*edge.get_src_node());
    if (heads.empty() || get_tails(*edge.get_dst_node()).empty())
        return;
    STA_TIMES_MERGER tails;
    add_tails_over(edge, tails);
    visit_pairs(heads, tails.times(), scope, visit);
}

void STA_ANALYSIS::visit_pairs(std::span<const STA_TIMES> heads, std::span<const STA_TIMES> tails, STA_SCOPE scope,
                               const VISITOR& visit) const
{
    for (const STA_TIMES& head : heads) {
        for (const STA_TIMES& tail : tails) {
            const STA_RELATION relation = m_rules->relate(head.tag, tail.tag);
            const auto report = [&](STA_CHECK check, TDB_CORNER corner, PICOSECONDS slack) {
                if (scope.has(check) && scope.has(corner))
                    visit({{slack, check, corner, {head.tag.clock, tail.tag.clock}}, head.tag, tail.tag, relation});
            };
            const bool is_async = tail.tag.has(STA_TAG::ASYNC);
            for (const TDB_CORNER corner : TDB_CORNERS) {
                const size_t lane = index_of(corner);
                if (relation.longest && m_corners.analyses(corner, true))
                    report(is_async ? STA_CHECK::RECOVERY : STA_CHECK::SETUP, corner,
                           *relation.longest - head.late[lane] - tail.late[lane]);
                if (relation.shortest && m_corners.analyses(corner, false))
                    report(is_async ? STA_CHECK::REMOVAL : STA_CHECK::HOLD, corner,
                           head.early[lane] + tail.early[lane] - *relation.shortest);
            }
        }
    }
}
