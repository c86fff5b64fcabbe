#include "fitter/fdrgn/hold/fdrgn_spar_timing.h"

#include "fitter/fdrgn/debug_print.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/engines/router/ir_delay_utils.h"
#include "platform/timing/tdb_manager.h"
#include "platform/timing/tdc_incr.h"

namespace {

/// The timer keeps all corners annotated by itself, so there is work to do only when the settings force it.
TDB_NETLIST& load_timing_models_and_dat(const SPAR_SETTINGS& settings)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Load Timing Models and do DAT");
    if (settings.force_dat_all_corners) {
        for (const TDB_CORNER corner : TDB_CORNERS) {
            if (settings.debug)
                fdrgn_debug_print("IRSPAR: Running full DAT on corner %s", corner_debug_name(corner));
        }
        TDB_MANAGER::get()->delete_tdb_netlist();
    }
    if (settings.force_sdc_read)
        TDC_INCR::update_timing(TDC_INCR::CONSTRAINTS::READ_AGAIN);
    return TDB_MANAGER::get()->get_or_create_tdb_netlist();
}

void initial_timing_analysis(TDB_NETLIST& netlist)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Initial Timing Analysis");
    netlist.update();
}

void print_slack(const TDB_EDGE& edge, const STA_SLACK& slack, PICOSECONDS value, std::string_view prefix)
{
    if (const std::string destination = edge.get_dst_node()->get_string_name(); destination.starts_with(prefix))
        fdrgn_debug_print("IRSPAR src %s dest %s %s slack %d (%s) sclk %d dclk %d",
                          edge.get_src_node()->get_string_name(), destination,
                          slack.is_long_path_analysis() ? "setup" : "hold", value, corner_debug_name(slack.corner),
                          slack.domain.src_clock_id, slack.domain.dst_clock_id);
}

} // namespace

SPAR_TIMING::SPAR_TIMING(const SPAR_SETTINGS& settings)
    : m_settings(settings), m_tdb_netlist(load_timing_models_and_dat(settings)), m_slack_calculator(m_tdb_netlist)
{
    initial_timing_analysis(m_tdb_netlist);
    calc_setup_wns_per_domain();
}

void SPAR_TIMING::calc_setup_wns_per_domain()
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Calculate setup WNS per domain");
    m_setup_wns_per_domain.clear();
    for (const TDB_NODE* endpoint : m_tdb_netlist.endpoints()) {
        m_slack_calculator.iterate_over_node_slacks(endpoint, STA_SCOPE::setup(), [this](const STA_SLACK& slack) {
            if (!is_known_time(slack.slack))
                return;
            PICOSECONDS& wns = m_setup_wns_per_domain[slack.domain];
            wns = std::min(wns, VODAZ::IR_DELAY_UTILS::scale_slack(slack.slack, slack.corner));
        });
    }
    if (m_settings.debug) {
        for (const auto& [domain, wns] : m_setup_wns_per_domain)
            fdrgn_debug_print("WNS for domain (%d -> %d) is %d", domain.src_clock_id, domain.dst_clock_id, wns);
    }
}

ARC_INFO SPAR_TIMING::init_arc_timing(const TDB_EDGE* edge) const
{
    ARC_INFO arc;
    if (!edge)
        return arc;
    m_slack_calculator.iterate_over_edge_slacks(edge, {}, [&](const STA_SLACK& slack) {
        if (is_known_time(slack.slack))
            record_slack(arc, *edge, slack);
    });
    const PICOSECONDS delay = edge->get_delay(VODAZ::IR_DELAY_UTILS::SLOW_HOT_CORNER);
    arc.sta_delay = {delay, delay};
    return arc;
}

void SPAR_TIMING::record_slack(ARC_INFO& arc, const TDB_EDGE& edge, const STA_SLACK& slack) const
{
    const bool is_setup = slack.is_long_path_analysis();
    const PICOSECONDS guarded = is_setup ? slack.slack : slack.slack - m_settings.sta_hold_gb;
    if (m_settings.debug_sta_slacks)
        print_slack(edge, slack, guarded, m_settings.debug_sta_slacks_prefix);

    const PICOSECONDS scaled = VODAZ::IR_DELAY_UTILS::scale_slack(guarded, slack.corner);
    const PICOSECONDS value = is_setup ? relative_to_wns(scaled, slack.domain) : scaled;
    if (PICOSECONDS& worst = is_setup ? arc.setup_slack : arc.hold_slack; value < worst) {
        worst = value;
        (is_setup ? arc.setup_corner : arc.hold_corner) = slack.corner;
    }
}

PICOSECONDS SPAR_TIMING::relative_to_wns(PICOSECONDS setup_slack, TDC_INCR_WNS_DOMAIN domain) const
{
    if (domain.src_clock_id < 0 || domain.dst_clock_id <= STA_NO_CLOCK)
        return std::max(setup_slack, 0);
    const auto wns = m_setup_wns_per_domain.find(domain);
    MSG_ASSERT_TEXT(wns != m_setup_wns_per_domain.end(),
                    stl_sprintf("No WNS for domain: Src %d Dest %d", domain.src_clock_id, domain.dst_clock_id));
    return setup_slack - wns->second;
}
