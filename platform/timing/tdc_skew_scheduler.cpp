#include "platform/timing/tdc_skew_scheduler.h"

#include "platform/netlist/cut_atom_util.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/timing/sta_slack_calculator.h"
#include "platform/timing/tdb_manager.h"
#include "platform/timing/tdc_accessories.h"

#include <algorithm>

namespace {

// A register moves a quarter of the difference, not half: its neighbours move at the same time.
constexpr int DAMPING = 4;
constexpr int USUAL_ROUNDS = 6;
constexpr int THOROUGH_ROUNDS = 24;
// About half a level of logic, which retiming usually delivers. Counting on more leaves long paths that it cannot mend.
constexpr PICOSECONDS LARGEST_SKEW = 200;

std::vector<TDB_EDGE*> clock_edges_of(const std::vector<ATOM_ID>& registers)
{
    std::vector<TDB_EDGE*> edges;
    TDB_NETLIST* timing = TDB_MANAGER::get()->get_tdb_netlist();
    for (const ATOM_ID id : timing ? registers : std::vector<ATOM_ID>{}) {
        const CDB_ATOM_NODE* reg = CDB_CHIP_DB_ENTRY::get()->get_atom_netlist()->get_atom_by_id(id);
        const TDB_NODE* keeper = reg ? timing->get_keeper(reg) : nullptr;
        if (keeper && keeper->get_clock_edge())
            edges.push_back(keeper->get_clock_edge());
    }
    return edges;
}

// A register with an untimed side stands at the border of what is timed, and stays there.
PICOSECONDS next_skew(const TDB_EDGE& clock_edge, const TDC_SKEW_SCHEDULER::SETTINGS& settings)
{
    const STA_SLACK_CALCULATOR slacks;
    const TDB_NODE* keeper = clock_edge.get_dst_node();
    const std::optional<PICOSECONDS> before = slacks.get_worst_slack(keeper, STA_SCOPE::setup());
    const std::optional<PICOSECONDS> after =
        slacks.get_worst_slack(keeper->get_atom()->get_single_oterm(), STA_SCOPE::setup());
    const PICOSECONDS step = before && after ? (*after - *before) / DAMPING : 0;
    const PICOSECONDS skew = clock_edge.get_delay(TDB_CORNER::SLOW_HOT) + step;
    const PICOSECONDS lowest = settings.router_mode ? 0 : settings.limit_skew ? -LARGEST_SKEW : skew;
    return std::max(lowest, settings.limit_skew ? std::min(skew, LARGEST_SKEW) : skew);
}

} // namespace

void TDC_SKEW_SCHEDULER::collect_registers()
{
    m_registers.clear();
    const CDB_CHIP_DB_ENTRY& chip = *CDB_CHIP_DB_ENTRY::get();
    for (const CDB_ATOM_NODE* atom : chip.get_atom_netlist()->modifiable_nodes())
        if (atom->is_ff() && !CUT_HIPI_UTIL::is_ff_bypassed(atom) && !atom->get_source_of(INPUT_PORT::CLRN) &&
            !atom->is_timing_dont_touch() && !chip.get_constraints().get(atom->get_id()).has_locked_constraint())
            m_registers.push_back(atom->get_id());
}

void TDC_SKEW_SCHEDULER::annotate_skews() const
{
    TDB_MANAGER::get()->get_or_create_tdb_netlist();
    const std::vector<TDB_EDGE*> edges = clock_edges_of(m_registers);
    std::vector<PICOSECONDS> skews(edges.size());
    if (!m_settings.start_from_present)
        for (TDB_EDGE* edge : edges)
            tdc_get_accessories()->annotate(edge, 0);
    const int rounds = m_settings.balance_slack ? THOROUGH_ROUNDS : USUAL_ROUNDS;
    for (int round = 0; round < rounds; ++round) {
        for (size_t n = 0; n < edges.size(); ++n)
            skews[n] = next_skew(*edges[n], m_settings);
        for (size_t n = 0; n < edges.size(); ++n)
            tdc_get_accessories()->annotate(edges[n], skews[n]);
    }
}

void TDC_SKEW_SCHEDULER::release()
{
    for (TDB_EDGE* edge : clock_edges_of(std::exchange(m_registers, {})))
        tdc_get_accessories()->annotate(edge, 0);
}
