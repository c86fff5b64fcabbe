#include "fitter/fdrgn/hold/fdrgn_spar.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/hold/fdrgn_spar_added_delay.h"
#include "fitter/fdrgn/hold/fdrgn_spar_budgets.h"
#include "fitter/fdrgn/hold/fdrgn_spar_failing_arcs.h"
#include "fitter/fdrgn/hold/fdrgn_spar_forest.h"
#include "fitter/fdrgn/hold/fdrgn_spar_slack_alloc.h"
#include "fitter/fdrgn/messages.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/device/dev_device.h"
#include "platform/fitter/cmp_facade.h"
#include "platform/fitter/cut_atom_dumper.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/project/assignments.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/timing/tdc_incr.h"

namespace {

bool optimizes_hold_on_all_paths()
{
    const HDB_OPTION* option = HDB_OPTION::get_option(PROJECT_OPTION::OPTIMIZE_HOLD_TIMING);
    return option && option->get_enum_value() == OPTION_VALUE::ALL_PATHS;
}

void dump_netlists(const FITCC_ENV& env)
{
    const std::string base_name = env.get_cmp()->get_revision_name();
    CUT_ATOM_DUMPER(*env.get_chip_db_entry()).dump_current_atom_netlist(base_name + ".spar_pre_atom_netlist.txt");
    TDC_INCR::dump_timing_netlist(base_name + ".spar_pre_tdb_netlist");
}

/// The editor's checkpoint is the start of the last iteration that was hold-clean, or of the last one if none was.
class FDRGN_SPAR_IMPL final : public FDRGN_SPAR {
public:
    explicit FDRGN_SPAR_IMPL(SPAR_SETTINGS settings) : m_settings(std::move(settings)) {}

    bool run() override;

private:
    enum class OUTCOME { ABORT, CONTINUE, DONE };

    OUTCOME iterate();
    OUTCOME run_iteration(int iteration);
    bool check_hold(FAILING_ARCS mode);
    OUTCOME reroute();
    std::vector<int> leaves_in_reroute_order();
    bool request_reroutes();
    void revert_failed_iteration();
    void final_check();
    void report_fmax_of_phase(std::string_view title) const;

    const SPAR_SETTINGS m_settings;
    std::optional<SPAR_STATE> m_spar;
    bool m_hold_clean_seen = false;
};

bool FDRGN_SPAR_IMPL::run()
{
    const FITCC_ENV* env = FITCC_ENV::get_env();
    MSG_ASSERT(env);
    if (!optimizes_hold_on_all_paths()) {
        fdrgn_debug_print("Skipping IRSPAR since OPTIMIZE_HOLD_TIMING != ALL_PATHS");
        return true;
    }
    if (m_settings.dump_netlist)
        dump_netlists(*env);

    SPAR_STATE& spar = m_spar.emplace(m_settings, *env->get_chip_db_entry());
    report_fmax_of_phase("Before IRSPAR");
    if (spar.chip.get_device().get_family_enum() == FAMILY::QZ)
        apply_delay_chains_for_hold(spar);
    add_wireluts_for_hold(spar);

    const OUTCOME outcome = iterate();
    if (outcome == OUTCOME::ABORT)
        return false;
    if (outcome == OUTCOME::CONTINUE)
        final_check();
    report_fmax_of_phase("After IRSPAR");
    return true;
}

FDRGN_SPAR_IMPL::OUTCOME FDRGN_SPAR_IMPL::iterate()
{
    for (int iteration = 0; iteration < m_settings.num_iter; ++iteration) {
        if (const OUTCOME outcome = run_iteration(iteration); outcome != OUTCOME::CONTINUE)
            return outcome;
        if (m_settings.report_fmax_per_iteration)
            TDC_INCR::print_fmax_across_loaded_corners("After IRSPAR Iteration " + std::to_string(iteration));
    }
    return OUTCOME::CONTINUE;
}

FDRGN_SPAR_IMPL::OUTCOME FDRGN_SPAR_IMPL::run_iteration(int iteration)
{
    fdrgn_debug_print("IRSPAR iteration %d", iteration);
    SPAR_STATE& spar = *m_spar;
    spar.iteration = iteration;
    spar.arcs = {};
    spar.hold_halo.clear();
    tdc_announce_hook("irspar_pre_iteration.tcl");

    if (check_hold(FAILING_ARCS::RECORD) || !m_hold_clean_seen)
        spar.vcm.clear_checkpoint_data();
    if (spar.arcs.size() == 0) {
        fdrgn_debug_print("IRSPAR hold clean! Ending iteration");
        return OUTCOME::DONE;
    }
    if (spar.arcs.size() > static_cast<size_t>(m_settings.max_arcs_per_iter)) {
        fdrgn_debug_print("Maximum number of arcs (%d) exceeded", m_settings.max_arcs_per_iter);
        return OUTCOME::ABORT;
    }

    build_reroute_forest(spar);
    if (m_settings.use_vodaz_delays || m_settings.dump_delay_correlation)
        get_existing_vodaz_delays(spar);
    if (!m_settings.disable_slalloc)
        allocate_slacks(spar);
    calculate_delay_budgets(spar);

    const OUTCOME outcome = reroute();
    if (outcome == OUTCOME::ABORT)
        revert_failed_iteration();
    else if (outcome == OUTCOME::CONTINUE)
        spar.history.save_iteration_history(spar.arcs);
    return outcome;
}

bool FDRGN_SPAR_IMPL::check_hold(FAILING_ARCS mode)
{
    const bool is_clean = populate_failing_arcs(*m_spar, mode);
    m_hold_clean_seen |= is_clean;
    return is_clean;
}

FDRGN_SPAR_IMPL::OUTCOME FDRGN_SPAR_IMPL::reroute()
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Re-route");
    SPAR_STATE& spar = *m_spar;
    VCM_IMPLEMENT_ARGS args{.delay_budgets = collect_path_delay_budgets(spar.arcs)};
    if (!request_reroutes()) {
        fdrgn_debug_print("IRSPAR all arcs filtered out! Exiting early");
        return OUTCOME::DONE;
    }
    for (const auto& [port, near_critical] : spar.hold_halo)
        args.preserve.push_back(near_critical);
    fdrgn_debug_print("Trying to preserve %d near hold critical arcs.", args.preserve.size());

    const VCM_RESULT result = spar.implement(&args);
    if (!result.is_ok()) {
        if (result.status != VCM_IMPLEMENT_STATUS::NO_ROUTE)
            fdrgn_debug_print("VCM result was neither success nor no-route");
        else if (spar.iteration == 0)
            post_message_and_free(fdrgn_msg_irspar_restoring_retimed_snapshot());
        return OUTCOME::ABORT;
    }
    if (result.sta_mode == VCM_IMPLEMENT_STA_MODE::INCREMENTAL)
        spar.timing.calc_setup_wns_per_domain();
    MSG_ASSERT_TEXT(result.ir_result, "Tried to re-route arcs that shouldn't be re-routed");
    record_achieved_vodaz_delays(spar, *result.ir_result);
    return OUTCOME::CONTINUE;
}

/// Where whole LAB lines are given up, the connections that need the longest detours get the first pick of wires.
std::vector<int> FDRGN_SPAR_IMPL::leaves_in_reroute_order()
{
    SPAR_ARCS& arcs = m_spar->arcs;
    std::vector<int> leaves = arcs.forest().leaves();
    if (m_spar->rips_up_lab_lines())
        std::ranges::stable_sort(leaves, std::greater(), [&](int leaf) { return arcs.arc_at(leaf).budget.min; });
    return leaves;
}

/// Tells whether the filters have left any.
bool FDRGN_SPAR_IMPL::request_reroutes()
{
    int rerouted = 0;
    int from_fabric = 0;
    int filtered = 0;
    for (const int leaf : leaves_in_reroute_order()) {
        CDB_ATOM_ITERM* iterm = m_spar->arcs.forest()[leaf];
        if (m_spar->arcs.arc_of(iterm).state == ARC_STATE::IGNORE) {
            ++filtered;
            if (m_settings.debug)
                fdrgn_debug_print("IRSPAR not rerouting connection %s", iterm_debug_name(iterm));
            continue;
        }
        m_spar->vcm.reroute(iterm);
        m_spar->hold_halo.erase(iterm);
        ++rerouted;
        from_fabric += CUT_ATOM_UTIL::is_hipi_marked_reg(iterm->get_source()->get_my_node());
    }
    fdrgn_debug_print("IRSPAR Re-routing %d connections (%d w/ HiPIs), filtering %d connections", rerouted, from_fabric,
                      filtered);
    return rerouted > 0;
}

void FDRGN_SPAR_IMPL::revert_failed_iteration()
{
    MSG_ASSERT_TEXT(!m_settings.ie_on_vcm_failure, "VCM::implement failed and fdrgn_spar_ie_on_vcm_failure=on");
    const GEN_PROFILE_SCOPE scope("FDRGN", "Revert");
    m_spar->vcm.undo_all();
}

void FDRGN_SPAR_IMPL::final_check()
{
    if (check_hold(FAILING_ARCS::COUNT_ONLY))
        return;
    if (m_hold_clean_seen) {
        m_spar->vcm.undo_all();
        fdrgn_debug_print("IRSPAR reverting to hold clean iteration");
    } else {
        fdrgn_debug_print("IRSPAR failed to fix hold");
    }
}

void FDRGN_SPAR_IMPL::report_fmax_of_phase(std::string_view title) const
{
    if (m_settings.report_fmax_per_phase)
        TDC_INCR::print_fmax_across_loaded_corners(title);
}

} // namespace

std::shared_ptr<FDRGN_SPAR> FDRGN_SPAR::create()
{
    return create(SPAR_SETTINGS::at_load());
}

std::shared_ptr<FDRGN_SPAR> FDRGN_SPAR::create(const SPAR_SETTINGS& settings)
{
    return std::make_shared<FDRGN_SPAR_IMPL>(settings);
}
