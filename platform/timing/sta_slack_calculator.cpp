#include "platform/timing/sta_slack_calculator.h"

#include "platform/netlist/cdb_atom_node.h"
#include "platform/timing/sta_analysis.h"
#include "platform/timing/tdb_digest.h"
#include "platform/timing/tdb_manager.h"

namespace {

template <class KEY>
void keep_least(std::map<KEY, PICOSECONDS>& slacks, const KEY& key, PICOSECONDS slack)
{
    PICOSECONDS& least = slacks.try_emplace(key, slack).first->second;
    least = std::min(least, slack);
}

void visit_merged(TDB_NETLIST& netlist, const auto* place, STA_SCOPE scope, const STA_SLACK_CALCULATOR::VISITOR& visit)
{
    if (!place)
        return;
    std::vector<STA_SLACK> slacks;
    netlist.get_analysis().visit_slacks(*place, scope,
                                        [&](const STA_PATH_SLACK& path) { slacks.push_back(path.slack); });
    const auto key = [](const STA_SLACK& slack) { return std::tuple(slack.check, slack.corner, slack.domain); };
    std::sort(slacks.begin(), slacks.end(), [&](const STA_SLACK& a, const STA_SLACK& b) {
        return std::pair(key(a), a.slack) < std::pair(key(b), b.slack);
    });
    for (size_t index = 0; index < slacks.size(); ++index)
        if (index == 0 || key(slacks[index]) != key(slacks[index - 1]))
            visit(slacks[index]);
}

std::optional<PICOSECONDS> worst_of(TDB_NETLIST& netlist, const auto* place, STA_SCOPE scope)
{
    std::optional<PICOSECONDS> worst;
    if (place)
        netlist.get_analysis().visit_slacks(*place, scope, [&](const STA_PATH_SLACK& path) {
            worst = std::min(worst.value_or(TIME_UNSET), path.slack.slack);
        });
    return worst;
}

/// Null unless the node is a register's keeper with a clock input.
const TDB_EDGE* register_clock_edge(const TDB_NODE& node)
{
    return node.is_keeper() && !node.get_atom()->is_port() ? node.get_clock_edge() : nullptr;
}

bool is_unclocked_register(STA_ANALYSIS& analysis, const TDB_NODE& node)
{
    const TDB_EDGE* clock = register_clock_edge(node);
    return clock && analysis.get_clock_times(*clock->get_src_node()).empty();
}

/// The nodes without a combinational input that a clock input is reached from, in order of id. Cells that pass a clock
/// pass it only from their clock inputs, so a gate's enable is none of them.
std::vector<const TDB_NODE*> clock_network_starts(const TDB_NODE& clock_input)
{
    std::vector<const TDB_NODE*> starts;
    std::set<int> seen{clock_input.get_id()};
    for (std::vector<const TDB_NODE*> pending{&clock_input}; !pending.empty();) {
        const TDB_NODE& node = *pending.back();
        pending.pop_back();
        bool is_start = true;
        for (const TDB_EDGE* edge : node.fanin()) {
            if (!edge->is_combinational())
                continue;
            is_start = false;
            if (seen.insert(edge->get_src_node()->get_id()).second)
                pending.push_back(edge->get_src_node());
        }
        if (is_start)
            starts.push_back(&node);
    }
    std::ranges::sort(starts, {}, &TDB_NODE::get_id);
    return starts;
}

uint64_t digest_of(const TDB_NODE& node)
{
    return tdb_digest(0, node.get_atom()->get_id(), node.get_kind(), node.get_slot());
}

uint64_t digest_of(const TDB_EDGE& edge)
{
    return tdb_digest(0, digest_of(*edge.get_src_node()), digest_of(*edge.get_dst_node()), edge.get_kind());
}

} // namespace

void STA_SUMMARY::add_endpoint(PICOSECONDS slack)
{
    worst_slack = std::min(worst_slack.value_or(TIME_UNSET), slack);
    total_negative_slack += std::min(slack, 0);
    failing_endpoints += slack < 0 ? 1 : 0;
    ++endpoints;
}

STA_SLACK_CALCULATOR::STA_SLACK_CALCULATOR() = default;

TDB_NETLIST& STA_SLACK_CALCULATOR::netlist() const
{
    return m_netlist ? *m_netlist : TDB_MANAGER::get()->get_or_create_tdb_netlist();
}

void STA_SLACK_CALCULATOR::iterate_over_node_slacks(const TDB_NODE* node, STA_SCOPE scope, const VISITOR& visit) const
{
    visit_merged(netlist(), node, scope, visit);
}

void STA_SLACK_CALCULATOR::iterate_over_edge_slacks(const TDB_EDGE* edge, STA_SCOPE scope, const VISITOR& visit) const
{
    visit_merged(netlist(), edge, scope, visit);
}

std::optional<PICOSECONDS> STA_SLACK_CALCULATOR::get_worst_slack(const TDB_NODE* node, STA_SCOPE scope) const
{
    return worst_of(netlist(), node, scope);
}

std::optional<PICOSECONDS> STA_SLACK_CALCULATOR::get_worst_slack(const TDB_EDGE* edge, STA_SCOPE scope) const
{
    return worst_of(netlist(), edge, scope);
}

std::optional<PICOSECONDS> STA_SLACK_CALCULATOR::get_worst_slack(const CDB_ATOM_ITERM* iterm, STA_SCOPE scope) const
{
    return get_worst_slack(netlist().get_tdb_node_from_iterm(iterm), scope);
}

std::optional<PICOSECONDS> STA_SLACK_CALCULATOR::get_worst_slack(const CDB_ATOM_OTERM* oterm, STA_SCOPE scope) const
{
    return get_worst_slack(netlist().get_tdb_node_from_oterm(oterm), scope);
}

STA_SUMMARY STA_SLACK_CALCULATOR::get_summary(STA_SCOPE scope) const
{
    STA_SUMMARY summary;
    for (const TDB_NODE* keeper : netlist().endpoints()) {
        const bool is_endpoint = register_clock_edge(*keeper) != nullptr ||
                                 (keeper->get_atom()->is_output_port() &&
                                  netlist().get_analysis().get_rules().has_output_delay(*keeper->get_atom()));
        const bool is_unclocked = is_unclocked_register(netlist().get_analysis(), *keeper);
        for (const TDB_EDGE* check : keeper->fanin()) {
            if (const auto slack = get_worst_slack(check, scope))
                summary.add_endpoint(*slack);
            else if (is_unclocked)
                ++summary.unclocked_endpoints;
            else if (is_endpoint && check->is_check())
                ++summary.pathless_endpoints;
        }
    }
    return summary;
}

std::map<int, STA_SUMMARY> STA_SLACK_CALCULATOR::get_summary_by_clock(STA_SCOPE scope) const
{
    std::map<int, STA_SUMMARY> summaries;
    for (const TDB_NODE* keeper : netlist().endpoints()) {
        for (const TDB_EDGE* check : keeper->fanin()) {
            std::map<int, PICOSECONDS> by_clock;
            netlist().get_analysis().visit_slacks(*check, scope, [&](const STA_PATH_SLACK& path) {
                keep_least(by_clock, path.slack.domain.dst_clock_id, path.slack.slack);
            });
            for (const auto& [clock, slack] : by_clock)
                summaries[clock].add_endpoint(slack);
        }
    }
    return summaries;
}

STA_WNS_MAP STA_SLACK_CALCULATOR::get_wns_map(STA_SCOPE scope) const
{
    STA_WNS_MAP slacks;
    STA_ANALYSIS& analysis = netlist().get_analysis();
    for (const TDB_NODE* keeper : netlist().endpoints())
        analysis.visit_slacks(*keeper, scope, [&](const STA_PATH_SLACK& path) {
            keep_least(slacks, path.slack.domain, path.slack.slack);
        });
    return slacks;
}

std::vector<STA_CLOCK> STA_SLACK_CALCULATOR::get_clocks() const
{
    return netlist().get_analysis().get_rules().get_clocks();
}

std::set<int> STA_SLACK_CALCULATOR::get_clocks_of_registers() const
{
    std::set<int> clocks;
    STA_ANALYSIS& analysis = netlist().get_analysis();
    for (const TDB_NODE* node : netlist().nodes())
        if (const TDB_EDGE* clock = register_clock_edge(*node))
            for (const STA_TIMES& times : analysis.get_clock_times(*clock->get_src_node()))
                clocks.insert(times.tag.clock);
    return clocks;
}

std::map<std::string, int> STA_SLACK_CALCULATOR::get_unclocked_registers() const
{
    std::map<std::string, int> counts;
    STA_ANALYSIS& analysis = netlist().get_analysis();
    for (const TDB_NODE* node : netlist().nodes())
        if (is_unclocked_register(analysis, *node))
            for (const TDB_NODE* start : clock_network_starts(*node->get_clock_edge()->get_src_node()))
                ++counts[start->get_atom()->get_string_hpath()];
    return counts;
}

STA_WNS_MAP sta_get_node_wns_map(const TDB_NODE* node)
{
    STA_WNS_MAP slacks;
    STA_SLACK_CALCULATOR().iterate_over_node_slacks(
        node, STA_SCOPE::setup(TDB_MANAGER::get()->get_current_corner()),
        [&](const STA_SLACK& slack) { keep_least(slacks, slack.domain, slack.slack); });
    return slacks;
}

STA_WNS_MAP sta_get_wns_map()
{
    return STA_SLACK_CALCULATOR().get_wns_map(STA_SCOPE::setup(TDB_MANAGER::get()->get_current_corner()));
}

PICOSECONDS sta_get_node_worst_hold_slack(const TDB_NODE* node)
{
    const STA_SCOPE scope = STA_SCOPE::hold(TDB_MANAGER::get()->get_current_corner());
    return STA_SLACK_CALCULATOR().get_worst_slack(node, scope).value_or(TIME_NO_REQUIREMENT);
}

uint64_t sta_debug_compute_incoming_tdb_netlist_cookie(TDB_NETLIST& netlist)
{
    uint64_t cookie = 0;
    for (const TDB_EDGE* edge : netlist.edges()) {
        uint64_t digest = tdb_digest(digest_of(*edge), edge->is_cut(), edge->is_inverting(), edge->is_clock_path());
        for (const PICOSECONDS delay : edge->get_4_delays())
            digest = tdb_digest(digest, delay);
        cookie += digest;
    }
    return cookie;
}

uint64_t sta_debug_compute_outgoing_slack_cookie(TDB_NETLIST& netlist)
{
    uint64_t cookie = 0;
    for (const TDB_EDGE* edge : netlist.edges()) {
        const uint64_t digest = digest_of(*edge);
        visit_merged(netlist, edge, {}, [&](const STA_SLACK& slack) {
            cookie += tdb_digest(digest, slack.slack, slack.check, slack.corner, slack.domain.src_clock_id,
                                 slack.domain.dst_clock_id);
        });
    }
    return cookie;
}
