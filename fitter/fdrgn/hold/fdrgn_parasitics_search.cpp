#include "fitter/fdrgn/hold/fdrgn_parasitics_search.h"

#include "fitter/fdrgn/debug_print.h"
#include "platform/core/parallel.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/timing/sta_slack_calculator.h"
#include "platform/timing/tdb_manager.h"

#include <atomic>
#include <mutex>
#include <span>

namespace {

constexpr int MOST_FAILURES = 400;
constexpr int MOST_FAILURES_WHEN_SERIALIZED = 200;

struct WORK_ITEM {
    int index;
    std::span<const HOLD_EDGE> edges;
    PTI_LOCAL_ROUTING_ANNOTATOR annotator;
};

class PARASITICS_SEARCH {
public:
    PARASITICS_SEARCH(const CDB_CHIP_DB_ENTRY& chip, bool serializes_corners)
        : m_chip(chip),
          m_most_failures(static_cast<size_t>(
              cfg_get_int_value("route_fixup_flow_parasitics_max_num_failures_to_fix",
                                serializes_corners ? MOST_FAILURES_WHEN_SERIALIZED : MOST_FAILURES)))
    {
    }

    void find_parasitic_wires_worker(const WORK_ITEM& item)
    {
        for (const HOLD_EDGE& edge : item.edges) {
            if (m_stop)
                return;
            const bool fails = edge.slack < 0 && edge.slack != TIME_NO_REQUIREMENT;
            if ((fails || m_force) && !search(item, edge))
                m_all_fixed = false;
        }
    }

    PARASITICS_SEARCH_RESULT take_result()
    {
        if (m_stop)
            m_failures.clear();
        std::ranges::sort(m_failures, {}, [](const PARASITIC_FAILURE& failure) { return failure.edge.edge_id; });
        return {std::move(m_failures), !m_all_fixed, m_stop};
    }

private:
    /// False when the failure is abandoned.
    bool search(const WORK_ITEM& item, const HOLD_EDGE& edge)
    {
        const CDB_ATOM_NODE* sink = edge.iterm->get_my_node();
        const CDB_ATOM_NODE* source = edge.iterm->get_source()->get_my_node();
        fdrgn_debug_print("Thread %d: Fixing hold slack of %g at iterm node id = %u with source node id = %u...",
                          item.index, to_seconds(edge.slack), index_of(sink->get_id()), index_of(source->get_id()));
        if (!m_force && edge.slack < m_worst_slack_to_fix)
            return abandon("Thread %d: Not fixing big hold violations. Skip.", item.index);
        if (m_within_partition_only && source->get_parent_netlist() != sink->get_parent_netlist())
            return abandon("Thread %d: Not fixing hold violations crossing partitions. Skip.", item.index);
        if (edge.iterm->is_global())
            return abandon("Thread %d: Not fixing hold on global clock routing. Skip.", item.index);

        PARASITIC_FAILURE failure{edge, item.annotator.find_dangling_routes_to_increase_iterm_delay(edge.iterm)};
        if (failure.candidates.empty())
            return abandon("Found no dangling wire to fix hold. Skip.");
        if (is_behind_clock_tap(failure.candidates.front().parent))
            return abandon("Not fixing hold on global clock routing. Skip.");

        const std::lock_guard lock(m_mutex);
        m_failures.push_back(std::move(failure));
        if (m_failures.size() <= m_most_failures)
            return true;
        m_stop = true;
        return abandon("Thread %d: Exceeded maximum number of failures to fix. Stop parasitics.", item.index);
    }

    static bool abandon(std::string_view format, const auto&... arguments)
    {
        fdrgn_debug_print(format, arguments...);
        return false;
    }

    bool is_behind_clock_tap(GID element) const
    {
        const CDB_RE_ROUTING& routing = m_chip.get_routing();
        for (RECORD_ID record = routing.find(element); record != RECORD_ID::NONE; record = routing.get_parent(record)) {
            if (m_chip.get_device().get_element_enum(routing.get_gid(record)) == DEVICE_ELEMENT::SPINE_TAP)
                return true;
        }
        return false;
    }

    const CDB_CHIP_DB_ENTRY& m_chip;
    const size_t m_most_failures;
    const bool m_force = cfg_is_on("force_hold_parasitics_fixing");
    const bool m_within_partition_only = cfg_is_on("hold_parasitics_fixing_routing_within_partition_only");
    const PICOSECONDS m_worst_slack_to_fix =
        cfg_get_int_value("route_fixup_flow_parasitics_worst_case_slack_to_fix", -200);

    std::mutex m_mutex;
    std::vector<PARASITIC_FAILURE> m_failures;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_all_fixed = true;
};

/// Of equal size, with the rest in the last.
std::vector<WORK_ITEM> divide_work(std::span<const HOLD_EDGE> edges, const PTI_LOCAL_ROUTING_ANNOTATOR& annotator)
{
    const int count = cfg_get_int_value("route_fixup_flow_parasitics_num_parallel_threads", 8);
    std::vector<WORK_ITEM> items;
    for (int index = 0; index < count; ++index) {
        const size_t chunk = edges.size() / static_cast<size_t>(count);
        const size_t start = static_cast<size_t>(index) * chunk;
        items.push_back({index, edges.subspan(start, index < count - 1 ? chunk : std::dynamic_extent), annotator});
    }
    return items;
}

} // namespace

std::vector<HOLD_EDGE> measure_hold_edges(TDB_CORNER corner)
{
    TDB_NETLIST& netlist = TDB_MANAGER::get()->get_or_create_tdb_netlist();
    const STA_SLACK_CALCULATOR slacks(netlist);
    std::vector<HOLD_EDGE> edges;
    for (const TDB_EDGE* edge : netlist.edges()) {
        const CDB_ATOM_ITERM* iterm = edge->get_iterm();
        if (iterm && !edge->test_flag(TIMING_EDGE_FLAG_BIT::NO_PARASITIC_HOLD_FIX) && !edge->is_clock_path())
            edges.push_back({edge->get_id(), iterm,
                             slacks.get_worst_slack(edge, STA_SCOPE::hold(corner)).value_or(TIME_NO_REQUIREMENT)});
    }
    return edges;
}

PARASITICS_SEARCH_RESULT find_parasitic_wires(const CDB_CHIP_DB_ENTRY& chip, TDB_CORNER corner,
                                              const std::vector<HOLD_EDGE>& edges, bool serializes_corners)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Find parasitic wires");
    PARASITICS_SEARCH search(chip, serializes_corners);
    const std::vector<WORK_ITEM> items = divide_work(edges, {chip, corner});
    gen_parallel_for_each(items, [&search](const WORK_ITEM& item) { search.find_parasitic_wires_worker(item); });
    return search.take_result();
}
