#include "platform/engines/bsyn/bsyn_session.h"

#include "platform/core/stop_request.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/timing/sta_slack_calculator.h"
#include "platform/timing/tdb_manager.h"

#include <algorithm>

namespace {

/// A path this close to the worst is critical too.
constexpr PICOSECONDS CRITICAL_WINDOW = 150;
constexpr int TRIALS_PER_PASS = 200;

TDB_NETLIST& timing_netlist()
{
    return TDB_MANAGER::get()->get_or_create_tdb_netlist();
}

PICOSECONDS setup_slack_of(const CDB_ATOM_ITERM* iterm)
{
    return STA_SLACK_CALCULATOR().get_worst_slack(iterm, STA_SCOPE::setup()).value_or(TIME_UNSET);
}

} // namespace

BSYN_TIMING BSYN_TIMING::measure(PICOSECONDS setup_target)
{
    const STA_SLACK_CALCULATOR slacks;
    BSYN_TIMING timing;
    for (const TDB_NODE* endpoint : timing_netlist().endpoints()) {
        const PICOSECONDS setup = slacks.get_worst_slack(endpoint, STA_SCOPE::setup()).value_or(TIME_UNSET);
        const int64_t shortfall = std::max<int64_t>(0, int64_t{setup_target} - setup);
        timing.worst_setup = std::min(timing.worst_setup, setup);
        timing.setup_pressure += shortfall * shortfall;
    }
    const STA_SUMMARY hold = slacks.get_summary(STA_SCOPE::hold());
    timing.worst_hold_violation = std::max(0, -hold.worst_slack.value_or(0));
    timing.total_hold_violation = std::abs(hold.total_negative_slack);
    return timing;
}

bool BSYN_TIMING::is_no_worse_than(const BSYN_TIMING& before) const
{
    return worst_setup >= before.worst_setup && setup_pressure <= before.setup_pressure &&
           worst_hold_violation <= before.worst_hold_violation && total_hold_violation <= before.total_hold_violation;
}

BSYN_SESSION::BSYN_SESSION(PERMISSION may_change) : m_may_change(std::move(may_change))
{
    aim();
}

// Every failing endpoint counts, and the critical ones also when they pass.
void BSYN_SESSION::aim()
{
    const std::optional<PICOSECONDS> worst = STA_SLACK_CALCULATOR().get_summary(STA_SCOPE::setup()).worst_slack;
    m_setup_target = std::max(0, worst.value_or(0) + CRITICAL_WINDOW);
    m_timing = BSYN_TIMING::measure(m_setup_target);
}

bool BSYN_SESSION::keep_if(BSYN_DEMAND demand)
{
    const BSYN_TIMING now = BSYN_TIMING::measure(m_setup_target);
    if (!(demand == BSYN_DEMAND::BETTER_SETUP ? now.is_better_than(m_timing) : now.is_no_worse_than(m_timing)))
        return false;
    m_timing = now;
    return true;
}

bool BSYN_SESSION::try_edit(BSYN_DEMAND demand, const EDIT& edit, const std::function<bool()>& is_acceptable)
{
    gen_stop_if_asked(); // between trials, each of which is kept or taken back whole
    CHECKPOINT_GUARD rollback(m_editor);
    VCM_IMPLEMENT_ARGS args;
    args.aggressive_routability = true;
    args.do_placement = true;
    if (!edit(args))
        return false;
    ++m_trials;
    if (!m_editor.implement(&args).is_ok() || (is_acceptable && !is_acceptable()) || !keep_if(demand))
        return false;
    rollback.dismiss();
    return true;
}

bool BSYN_SESSION::try_step(const std::function<bool()>& step)
{
    gen_stop_if_asked();
    CHECKPOINT_GUARD rollback(m_editor);
    if (!step() || !keep_if(BSYN_DEMAND::BETTER_SETUP))
        return false;
    rollback.dismiss();
    return true;
}

bool BSYN_SESSION::is_critical(const CDB_ATOM_ITERM* iterm) const
{
    return iterm->get_my_node()->is_live() && iterm->get_source() && !iterm->is_global() &&
           int64_t{setup_slack_of(iterm)} < int64_t{m_timing.worst_setup} + CRITICAL_WINDOW &&
           is_known_time(setup_slack_of(iterm)) && !timing_netlist().get_tdb_node_from_iterm(iterm)->feeds_clock();
}

std::vector<CDB_ATOM_ITERM*> BSYN_SESSION::find_critical_inputs() const
{
    std::vector<CDB_ATOM_ITERM*> inputs;
    for (const CDB_ATOM_NODE* atom : CDB_CHIP_DB_ENTRY::get()->get_atom_netlist()->nodes())
        std::ranges::copy_if(atom->iterms(), std::back_inserter(inputs),
                             [this](const CDB_ATOM_ITERM* iterm) { return is_critical(iterm); });
    std::ranges::stable_sort(inputs, {}, setup_slack_of);
    return inputs;
}

int BSYN_SESSION::improve_critical_inputs(const std::function<bool(CDB_ATOM_ITERM*)>& attempt)
{
    m_trials = 0;
    int kept = 0;
    for (int kept_before = -1; kept > kept_before && m_trials < TRIALS_PER_PASS;) {
        kept_before = kept;
        aim();
        for (CDB_ATOM_ITERM* iterm : find_critical_inputs())
            if (m_trials < TRIALS_PER_PASS && is_critical(iterm))
                kept += attempt(iterm);
    }
    return kept;
}
