#include "platform/timing/sta_paths.h"

#include "platform/core/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/timing/sta_analysis.h"
#include "platform/timing/tdb_manager.h"

namespace {

constexpr PICOSECONDS MIN_REGISTER_PULSE = 200;
constexpr PICOSECONDS MIN_BLOCK_PULSE = 500;

struct PATH_END {
    STA_PATH_SLACK path;
    const TDB_EDGE* check;
};

/// Ties are broken by the design, never by node ids, which depend on the order of edits.
auto design_order(const TDB_NODE& node)
{
    return std::pair(node.get_atom()->get_id(), node.get_slot());
}

class PATH_TRACER {
public:
    PATH_TRACER(STA_ANALYSIS& analysis, const PATH_END& end)
        : m_analysis(analysis),
          m_end(end),
          m_corner(end.path.slack.corner),
          m_is_long(end.path.slack.is_long_path_analysis())
    {
    }

    STA_PATH trace()
    {
        STA_PATH path{m_end.path.slack, m_is_long ? *m_end.path.relation.longest : *m_end.path.relation.shortest};
        STA_TAG tag = m_end.path.head;
        path.edges = {m_end.check};
        while (!path.edges.back()->get_src_node()->is_keeper())
            path.edges.push_back(step_back(*path.edges.back()->get_src_node(), tag));
        std::reverse(path.edges.begin(), path.edges.end());

        STA_TAG tail = m_end.path.tail;
        tail.flags &= static_cast<uint16_t>(~STA_TAG::ASYNC);
        path.launch_time = time_of(m_analysis.get_heads(path.get_start()), tag, m_is_long).value();
        path.capture_time = -time_of(m_analysis.get_tails(path.get_end()), tail, m_is_long).value();
        path.check_time = m_is_long ? m_end.check->get_delay(m_corner)
                                    : tdb_hold_time(*path.get_end().get_atom())[index_of(m_corner)];
        path.launch_clock_edges = trace_clock(path.get_start(), tag, m_is_long);
        path.capture_clock_edges = trace_clock(path.get_end(), tail, !m_is_long);
        return path;
    }

private:
    std::optional<PICOSECONDS> time_of(std::span<const STA_TIMES> list, STA_TAG tag, bool is_late) const
    {
        for (const STA_TIMES& times : list)
            if (times.tag == tag)
                return (is_late ? times.late : times.early)[index_of(m_corner)];
        return std::nullopt;
    }

    /// The edge over which the head with that tag came. The tag becomes what it was before the node.
    const TDB_EDGE* step_back(const TDB_NODE& node, STA_TAG& tag)
    {
        const std::optional<PICOSECONDS> time = time_of(m_analysis.get_heads(node), tag, m_is_long);
        for (const TDB_EDGE* edge : node.fanin()) {
            for (const STA_TIMES& head : m_analysis.get_heads(*edge->get_src_node())) {
                const PICOSECONDS before = (m_is_long ? head.late : head.early)[index_of(m_corner)];
                if (!edge->is_cut() && before + edge->get_delay(m_corner) == time &&
                    m_analysis.tag_after(node, head.tag) == tag) {
                    tag = head.tag;
                    return edge;
                }
            }
        }
        MSG_FATAL("an arrival time has no source");
    }

    std::vector<const TDB_EDGE*> trace_clock(const TDB_NODE& keeper, STA_TAG tag, bool is_late)
    {
        std::vector<const TDB_EDGE*> edges;
        STA_TAG clock{tag.clock, static_cast<uint16_t>(tag.flags & STA_TAG::FALLING)};
        for (const TDB_EDGE* edge = keeper.get_clock_edge(); edge;
             edge = step_back_clock(*edge->get_src_node(), clock, is_late))
            edges.push_back(edge);
        std::reverse(edges.begin(), edges.end());
        return edges;
    }

    /// Null at the clock's source.
    const TDB_EDGE* step_back_clock(const TDB_NODE& node, STA_TAG& clock, bool is_late)
    {
        const std::optional<PICOSECONDS> time = time_of(m_analysis.get_clock_times(node), clock, is_late);
        for (const TDB_EDGE* edge : node.fanin()) {
            STA_TAG before = clock;
            before.flags ^= edge->is_inverting() ? STA_TAG::FALLING : 0;
            const auto start = time_of(m_analysis.get_clock_times(*edge->get_src_node()), before, is_late);
            if (edge->is_combinational() && start && *start + edge->get_delay(m_corner) == time) {
                clock = before;
                return edge;
            }
        }
        return nullptr;
    }

    STA_ANALYSIS& m_analysis;
    const PATH_END& m_end;
    TDB_CORNER m_corner;
    bool m_is_long;
};

} // namespace

PICOSECONDS STA_PATH::get_data_delay() const
{
    PICOSECONDS delay = 0;
    for (const TDB_EDGE* edge : edges)
        delay += edge->is_check() ? 0 : edge->get_delay(slack.corner);
    return delay;
}

std::vector<STA_PATH> sta_find_worst_paths(TDB_NETLIST& netlist, STA_SCOPE scope, size_t count)
{
    STA_ANALYSIS& analysis = netlist.get_analysis();
    std::vector<PATH_END> ends;
    for (const TDB_NODE* keeper : netlist.endpoints()) {
        for (const TDB_EDGE* check : keeper->fanin()) {
            analysis.visit_slacks(*check, scope, [&](const STA_PATH_SLACK& path) {
                if (ends.empty() || ends.back().check != check)
                    ends.push_back({path, check});
                else if (path.slack < ends.back().path.slack)
                    ends.back().path = path;
            });
        }
    }
    const auto order = [](const PATH_END& end) {
        return std::pair(end.path.slack.slack, design_order(*end.check->get_src_node()));
    };
    std::sort(ends.begin(), ends.end(), [&](const PATH_END& a, const PATH_END& b) { return order(a) < order(b); });

    std::vector<STA_PATH> paths;
    for (const PATH_END& end : std::span(ends).first(std::min(count, ends.size())))
        paths.push_back(PATH_TRACER(analysis, end).trace());
    return paths;
}

std::unique_ptr<TDB_NETLIST> sta_select_paths(std::vector<SDC_EXCEPTION> selection, const TDB_CORNER_MANAGER& corners)
{
    std::unique_ptr<TDB_NETLIST> netlist = TDB_MANAGER::get()->analyze_from_scratch(corners);
    netlist->get_analysis().select(std::move(selection));
    return netlist;
}

std::map<int, PICOSECONDS> sta_find_min_periods(TDB_NETLIST& netlist)
{
    return netlist.get_min_periods();
}

std::map<int, STA_SUMMARY> sta_check_pulse_widths(TDB_NETLIST& netlist)
{
    STA_ANALYSIS& analysis = netlist.get_analysis();
    const std::vector<STA_CLOCK> clocks = analysis.get_rules().get_clocks();
    std::map<int, STA_SUMMARY> summaries;
    for (const TDB_NODE* node : netlist.nodes()) {
        if (!node->get_clock_edge())
            continue;
        const PICOSECONDS needed = node->get_atom()->is_ff() ? MIN_REGISTER_PULSE : MIN_BLOCK_PULSE;
        for (const STA_TIMES& times : analysis.get_heads(*node)) {
            const STA_CLOCK& clock = clocks[times.tag.clock - 1U];
            const PICOSECONDS high = clock.fall - clock.rise;
            summaries[clock.id].add_endpoint(std::min(high, clock.period - high) - needed);
        }
    }
    return summaries;
}
