#include "fitter/fdrgn/netlist/fdrgn_resyn_timing.h"

#include "fitter/fdrgn/debug_print.h"
#include "platform/core/files.h"
#include "platform/core/messages.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/engines/mapper/watm_env.h"
#include "platform/fitter/cut_dev_hipi_util.h"
#include "platform/reports/rdb_table.h"
#include "platform/reports/rdb_text.h"
#include "platform/tcl/interpreter.h"
#include "platform/timing/csu_table_timing_model.h"
#include "platform/timing/sta_reports.h"
#include "platform/timing/tdb_manager.h"
#include "platform/timing/tdc_accessories.h"

#include <sstream>

namespace {

TDB_NETLIST* timing_netlist()
{
    return TDB_MANAGER::get()->get_tdb_netlist();
}

std::vector<TDB_EDGE*> edges_of_kind(TDB_EDGE::KIND kind)
{
    std::vector<TDB_EDGE*> edges = timing_netlist() ? timing_netlist()->edges() : std::vector<TDB_EDGE*>{};
    std::erase_if(edges, [kind](const TDB_EDGE* edge) { return edge->get_kind() != kind; });
    return edges;
}

std::string iterm_debug_name(const CDB_ATOM_ITERM* iterm)
{
    return stl_sprintf("%s/%s", iterm->get_wysiwyg_port_name(), iterm->get_my_node()->get_string_hpath());
}

std::string oterm_debug_name(const CDB_ATOM_OTERM* oterm)
{
    return stl_sprintf("%s/%s", oterm->get_wysiwyg_port_name(), oterm->get_string_hpath());
}

std::string get_tdb_edge_string(const TDB_EDGE& edge)
{
    const TDB_NODE& source = *edge.get_src_node();
    return (source.fanin().empty() ? "NIL" : source.get_string_name()) + "->" + edge.get_dst_node()->get_string_name();
}

std::string describe_skew(const TDB_DELAYS& delays, const TDB_EDGE& edge)
{
    return stl_sprintf("(%4d, %4d, %4d, %4d) : %s", delays[0], delays[1], delays[2], delays[3],
                       get_tdb_edge_string(edge));
}

// A DSP block has a clock edge for each multiplier, so an input can come twice.
void show_skew(std::ostream& file, const TDB_EDGE& edge, const FDRGN_SKEW_MAP& earlier)
{
    const CDB_ATOM_ITERM* clock = edge.get_src_node()->get_iterm();
    file << "Skew " << describe_skew(edge.get_4_delays(), edge) << '\n';
    if (const auto found = earlier.find(clock); found != earlier.end())
        file << stl_sprintf("Found iterm %s for a second time. Prev delays are %s\n", iterm_debug_name(clock),
                            found->second == edge.get_4_delays() ? "same"
                                                                 : "different " + describe_skew(found->second, edge));
}

std::string choose_sta_command()
{
    std::string command = cfg_get_value("watm_resyn_sta_cmd");
    if (command.empty() && cfg_is_on("fdrgn_watm_report_all_clocks", watm_debug_is_on()))
        command = "foreach_in_collection c [get_clocks {*}] { report_timing -to_clock $c }";
    else if (command.empty() && watm_debug_is_on())
        command = "report_timing";
    if (command.starts_with('"') && command.ends_with('"'))
        command = command.substr(1, command.size() - 2);
    fdrgn_debug_print("The tcl command to run is: %s", command);
    return command;
}

bool choose_racad(FAMILY family)
{
    if (!cfg_is_on("fdrgn_resyn_enable_racad", true))
        return false;
    bool is_on = HIPI::is_hipi_family(family);
    if (is_on && !CUT_DEV_HIPI_UTIL::is_tessel_aware_optimize_timing_enabled()) {
        fdrgn_debug_print("SYN_TAG: Not running RACAD because tessel-aware timing optimization is OFF");
        is_on = false;
    } else if (is_on && !CUT_DEV_HIPI_UTIL::is_tessel_retimer_enabled()) {
        fdrgn_debug_print("SYN_TAG: Not running RACAD because we're not running the tessel retimer");
        is_on = false;
    }
    fdrgn_debug_print("SYN_TAG: RACAD is %s", is_on ? "ON" : "OFF");
    return is_on;
}

// These two are asked for every connection, so each is read, and announced, once in a process.

struct IC_DELAY_SETTINGS {
    bool is_zero = cfg_is_on("watm_use_ic_delay_zero");
    bool adds_fanout_penalty = cfg_is_on("fdrgn_use_fanout_delay_penalty");
    bool is_verbose = cfg_is_on("fdrgn_ic_delays_verbose");

    IC_DELAY_SETTINGS()
    {
        if (is_zero)
            fdrgn_debug_print("Timing analysis using ic delay 0 on atom netlist for RACAD mapper");
        else if (adds_fanout_penalty)
            fdrgn_debug_print("Timing analysis using fanout delay penalty on atom netlist for RACAD mapper");
    }
};

struct PHYSICAL_DELAY_SETTINGS {
    bool hard_boundaries = cfg_is_on("wtim_phys_delay_hard_boundaries");
    bool or_high_fanout = cfg_is_on("wtim_phys_delay_hard_boundaries_or_high_fanout");
    bool except_dff_dest = cfg_is_on("wtim_phys_delay_hard_boundaries_except_dff_dest");
    int distance_threshold = cfg_get_int_value("wtim_phys_delay_distance_threshold", -1);

    PHYSICAL_DELAY_SETTINGS()
    {
        fdrgn_debug_print("FDRGN is using physical delays. Mode = %s, distance threshold = %d",
                          hard_boundaries   ? "hard boundaries"
                          : or_high_fanout  ? "hard boundaries or high fanout"
                          : except_dff_dest ? "hard boundaries except DFF din"
                                            : "all",
                          distance_threshold);
    }
};

bool use_physical_delay(const CDB_ATOM_OTERM* source, const CDB_ATOM_ITERM* sink, int distance)
{
    constexpr size_t HIGH_FANOUT = 16;
    static const PHYSICAL_DELAY_SETTINGS settings;
    if (distance < settings.distance_threshold)
        return false;
    if (!settings.hard_boundaries && !settings.or_high_fanout && !settings.except_dff_dest)
        return true;

    const CDB_ATOM_NODE* reader = sink->get_my_node();
    const bool is_excepted = settings.except_dff_dest && reader->is_ff() && sink->is_used_as(INPUT_PORT::D);
    if (!source->get_my_node()->is_lcell() || (!reader->is_lcell() && !is_excepted))
        return true;
    return settings.or_high_fanout && source->has_fanout_greater_than(HIGH_FANOUT);
}

void schedule_skews()
{
    tdc_get_accessories()->set_up_rtm_utility();
    TDC_SKEW_SCHEDULER& rtm = *tdc_get_accessories()->get_rtm_utility();
    rtm.collect_registers();
    if (cfg_is_on("fdrgn_resyn_balance_slacks")) {
        fdrgn_debug_print("Slack balancing is on");
        rtm.enable_slack_balancing();
    }
    rtm.annotate_skews();
}

} // namespace

std::optional<XY> fdrgn_early_tile_of(const CDB_ATOM_NODE* atom)
{
    const CDB_EPLACE_LOCATION location = atom->get_eplace_location();
    if (location.x < 0 || location.y < 0)
        return std::nullopt;
    return XY{static_cast<int>(location.x), static_cast<int>(location.y)};
}

FDRGN_RESYN_TIMING::FDRGN_RESYN_TIMING(FAMILY family, bool physical)
    : m_is_physical(physical), m_sta_command(choose_sta_command()), m_is_racad_enabled(choose_racad(family))
{
}

void FDRGN_RESYN_TIMING::perform_timing_analysis(const std::string& title, const FDRGN_SKEW_MAP* skews,
                                                 bool reset_globals) const
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "perform_timing_analysis");
    set_ic_delays(reset_globals);
    if (m_is_racad_enabled && skews) {
        const GEN_PROFILE_SCOPE inner("FDRGN", "perform_timing_analysis_with_reused_skews");
        set_or_reset_skews(*skews, FDRGN_SKEW_ACTION::RESTORE);
    } else if (m_is_racad_enabled) {
        const GEN_PROFILE_SCOPE inner("FDRGN", "perform_timing_analysis_with_racad");
        schedule_skews();
    }
    TDB_MANAGER::get()->get_or_create_tdb_netlist().update();
    if (!m_sta_command.empty())
        run_sta_command(title);
}

void FDRGN_RESYN_TIMING::run_sta_command(const std::string& title) const
{
    msg_info("{}", rdb_table_to_text(*sta_report_fmax(*timing_netlist(), title)));
    Tcl_Interp* interp = atcl_get_interpreter();
    if (interp && atcl_tcl_eval(interp, m_sta_command) == TCL_ERROR)
        msg_warning("The timing command of resynthesis failed: {}", atcl_get_result(interp));
}

void FDRGN_RESYN_TIMING::set_ic_delays(bool reset_globals) const
{
    DELAY_COUNTS counts;
    for (TDB_EDGE* edge : edges_of_kind(TDB_EDGE::KIND::INTERCONNECT)) {
        if (!edge->get_iterm()->is_global())
            tdc_get_accessories()->annotate(edge, get_ic_delay(edge->get_iterm(), counts));
        else if (reset_globals)
            tdc_get_accessories()->annotate(edge, 0);
    }
    fdrgn_debug_print("Set %d IC delays. %d physical, %d non-physical", counts.physical + counts.non_physical,
                      counts.physical, counts.non_physical);
}

PICOSECONDS FDRGN_RESYN_TIMING::get_ic_delay(const CDB_ATOM_ITERM* iterm, DELAY_COUNTS& counts) const
{
    static const IC_DELAY_SETTINGS settings;
    const CDB_ATOM_OTERM* source = iterm->get_source();
    if (settings.is_zero || !source)
        return 0;

    const std::optional<XY> from = fdrgn_early_tile_of(source->get_my_node());
    const std::optional<XY> to = fdrgn_early_tile_of(iterm->get_my_node());
    if (m_is_physical && from && to && use_physical_delay(source, iterm, manhattan_distance(*from, *to))) {
        const PICOSECONDS delay = fdi_estimate_delay(*from, *to);
        ++counts.physical;
        if (settings.is_verbose)
            fdrgn_debug_print("Using physical delay %d. Src %s dst %s (%d,%d) -> (%d,%d)", delay,
                              oterm_debug_name(source), iterm_debug_name(iterm), from->x, from->y, to->x, to->y);
        return delay;
    }

    const PICOSECONDS delay =
        CSU_TABLE_TIMING_MODEL::get_ic_delay({source->get_my_node()->get_type(), source->get_port_type(),
                                              iterm->get_my_node()->get_type(), iterm->get_port_type()});
    ++counts.non_physical;
    if (settings.is_verbose)
        fdrgn_debug_print("Using non-physical delay %d. Src %s dst %s", delay, oterm_debug_name(source),
                          iterm_debug_name(iterm));
    return delay + (settings.adds_fanout_penalty ? watm_get_fanout_delay_penalty(source) : 0);
}

FDRGN_SKEW_MAP FDRGN_RESYN_TIMING::get_skews()
{
    const bool shows_skews = cfg_is_on("fdrgn_resyn_show_skews");
    std::ostringstream file;
    FDRGN_SKEW_MAP skews;
    int non_zero = 0;
    for (const TDB_EDGE* edge : edges_of_kind(TDB_EDGE::KIND::CLOCK)) {
        non_zero += edge->get_4_delays() != TDB_DELAYS{};
        if (shows_skews)
            show_skew(file, *edge, skews);
        skews[edge->get_src_node()->get_iterm()] = edge->get_4_delays();
    }
    if (shows_skews)
        fio_write_file("skews.txt", file.view());
    fdrgn_debug_print("Saved skew on %d (%d non zero) clock iterms", skews.size(), non_zero);
    return skews;
}

bool FDRGN_RESYN_TIMING::set_or_reset_skews(const FDRGN_SKEW_MAP& skews, FDRGN_SKEW_ACTION action)
{
    if (!timing_netlist())
        return false;
    const bool reset = action == FDRGN_SKEW_ACTION::RESET;
    size_t count = 0;
    for (TDB_EDGE* edge : edges_of_kind(TDB_EDGE::KIND::CLOCK)) {
        if (const auto saved = skews.find(edge->get_src_node()->get_iterm()); saved != skews.end()) {
            tdc_get_accessories()->annotate(edge, reset ? TDB_DELAYS{} : saved->second);
            ++count;
        }
    }
    fdrgn_debug_print("%s skew on %d clock iterms", reset ? "Reset" : "Restored", count);
    return count == skews.size();
}

void FDRGN_RESYN_TIMING::clear_timing(const FDRGN_SKEW_MAP* skews) const
{
    remove_racad_timing();
    if (skews)
        set_or_reset_skews(*skews, FDRGN_SKEW_ACTION::RESET);
    for (TDB_EDGE* edge : edges_of_kind(TDB_EDGE::KIND::INTERCONNECT))
        if (!edge->get_iterm()->is_global())
            tdc_get_accessories()->annotate(edge, 0);
}

void FDRGN_RESYN_TIMING::remove_racad_timing() const
{
    TDC_SKEW_SCHEDULER* rtm = tdc_get_accessories()->get_rtm_utility();
    if (!m_is_racad_enabled || !rtm)
        return;
    rtm->release();
    tdc_get_accessories()->delete_rtm_utility();
}
