#include "host/commands/timing_objects.h"
#include "platform/core/messages.h"
#include "platform/core/user_error.h"
#include "platform/project/fit_constraints.h"
#include "platform/project/qhd_database.h"
#include "platform/project/qhd_project.h"
#include "platform/reports/rdb_report.h"
#include "platform/reports/rdb_text.h"
#include "platform/tcl/package.h"
#include "platform/tcl/unknown_command.h"
#include "platform/timing/sta_reports.h"
#include "platform/timing/tdb_manager.h"

namespace {

using KIND = SDC_OBJECT::KIND;
using DETAIL = STA_PATH_STYLE::DETAIL;

struct CHECK_OPTION {
    std::string_view flag;
    STA_CHECK check;
    std::string_view title;
};

constexpr std::array<CHECK_OPTION, 4> CHECK_OPTIONS{{{"setup", STA_CHECK::SETUP, "Setup"},
                                                     {"hold", STA_CHECK::HOLD, "Hold"},
                                                     {"recovery", STA_CHECK::RECOVERY, "Recovery"},
                                                     {"removal", STA_CHECK::REMOVAL, "Removal"}}};

const CHECK_OPTION& get_check(const ATCL_ARGS& args)
{
    for (const CHECK_OPTION& option : CHECK_OPTIONS)
        if (args.is_option_given(option.flag))
            return option;
    return CHECK_OPTIONS.front();
}

/// What the reports time: every corner, as a new process would. A corner that an ECO session chose for its queries, or
/// that a step of a fit left chosen, narrows the shared analysis, and then a report times on its own.
class REPORTED_TIMING {
public:
    /// A selection of paths is timed on its own in any case.
    explicit REPORTED_TIMING(std::vector<SDC_EXCEPTION> selection = {})
    {
        if (!selection.empty())
            m_own = sta_select_paths(std::move(selection), TDB_CORNER_MANAGER::every_corner());
        else if (!TDB_MANAGER::get()->get_corner_manager().analyses_every_corner())
            m_own = TDB_MANAGER::get()->analyze_from_scratch(TDB_CORNER_MANAGER::every_corner());
    }

    TDB_NETLIST& netlist() const { return m_own ? *m_own : TDB_MANAGER::get()->get_or_create_tdb_netlist(); }

private:
    std::unique_ptr<TDB_NETLIST> m_own;
};

/// The loaded design, or else the project's latest snapshot, which a report names unless it is the final one: the
/// timing of a design that was never placed or routed means little.
class TIMED_DESIGN {
public:
    TIMED_DESIGN() : m_was_loaded(QHD_DESIGN::get() != nullptr)
    {
        const std::string& project = QHD_PROJECT::current().get_revision_name();
        if (qhd_was_fitted_under_other_constraints(QHD_DESIGN::current(), TDB_MANAGER::get()->get_constraints()))
            msg_warning("The fit of project {} was made under other timing constraints than the current ones, by "
                        "which this times it",
                        project);
        if (m_was_loaded)
            return;
        if (const SNAPSHOT snapshot = QHD_DATABASE_UTILS::get_latest_snapshot(); snapshot == SNAPSHOT::SYNTHESIZED)
            msg_warning("No fit of project {} is stored: this times its source, which is neither placed nor routed",
                        project);
        else if (snapshot != SNAPSHOT::FINAL)
            msg_info("No final snapshot of project {} is stored: this times its {} snapshot", project,
                     qhd_snapshot_name(snapshot));
    }

private:
    bool m_was_loaded;
    QHD_DESIGN_SCOPE m_design;
};

bool has_panel(const ATCL_ARGS& args)
{
    return !args.get_one_arg_option("panel_name").empty();
}

std::string panel_name(const ATCL_ARGS& args, std::string_view title)
{
    return has_panel(args) ? args.get_one_arg_option("panel_name") : std::string(title);
}

void print(Tcl_Interp* interp, const RDB_OBJECT& panel)
{
    if (const auto* folder = dynamic_cast<const RDB_FOLDER_OBJECT*>(&panel)) {
        for (const std::unique_ptr<RDB_OBJECT>& table : folder->get_objects())
            print(interp, *table);
        return;
    }
    eval_words_or_throw(interp,
                        {"puts", "-nonewline", rdb_table_to_text(dynamic_cast<const RDB_TABLE_OBJECT&>(panel))});
}

/// A panel with a name of the caller's goes into the timing report; any other is printed.
int deliver(const ATCL_ARGS& args, std::unique_ptr<RDB_OBJECT> panel)
{
    if (!has_panel(args) || args.is_option_given("stdout"))
        print(args.interp(), *panel);
    if (has_panel(args))
        RDB_REPORT::get_report(REPORT_LABEL::TIMING).get_main_folder().replace(std::move(panel));
    return args.ok();
}

int worst_slack(ATCL_ARGS& args)
{
    const TIMED_DESIGN design;
    // Over every corner, whichever the shared analysis has.
    const std::unique_ptr<TDB_NETLIST> netlist =
        TDB_MANAGER::get()->analyze_from_scratch(TDB_CORNER_MANAGER::every_corner());
    const STA_SCOPE scope = args.get_one_arg_option("check") == "setup" ? STA_SCOPE::setup() : STA_SCOPE::hold();
    const std::optional<PICOSECONDS> slack = STA_SLACK_CALCULATOR(*netlist).get_summary(scope).worst_slack;
    return slack ? args.ok(*slack) : args.ok();
}

/// The objects of a report's filter. Unlike in a constraint, a bare name is never a clock: those have their own
/// options.
SDC_OBJECTS get_nodes(const ATCL_ARGS& args, std::string_view option)
{
    SDC_OBJECTS nodes;
    for (const SDC_OBJECT& object : get_timing_objects(args, option, {KIND::PORT, KIND::CELL}))
        for (const KIND kind : {KIND::PORT, KIND::CELL})
            if (object.kind == KIND::ANY || object.kind == kind)
                nodes.push_back({object.pattern, kind});
    return nodes;
}

std::vector<SDC_EXCEPTION> get_selection(const ATCL_ARGS& args)
{
    std::vector<SDC_EXCEPTION> selection{
        {get_nodes(args, "from"), get_nodes(args, "to"), get_nodes(args, "through")},
        {get_timing_objects(args, "from_clock", {KIND::CLOCK}), get_timing_objects(args, "to_clock", {KIND::CLOCK})}};
    std::erase(selection, SDC_EXCEPTION{});
    return selection;
}

STA_PATH_STYLE get_style(const ATCL_ARGS& args)
{
    const std::map<std::string_view, DETAIL> details{{"summary", DETAIL::SUMMARY},
                                                     {"path_only", DETAIL::PATH_ONLY},
                                                     {"path_and_clock", DETAIL::PATH_AND_CLOCK},
                                                     {"full_path", DETAIL::FULL_PATH}};
    const std::string& extra_info = args.get_one_arg_option("extra_info");
    STA_PATH_STYLE style;
    style.shows_routing = args.is_option_given("show_routing");
    style.shows_locations = extra_info != "none";
    style.shows_fanouts = extra_info == "all";
    if (args.is_option_given("detail"))
        style.detail = details.at(args.get_one_arg_option("detail"));
    else if (!has_panel(args) || style.shows_routing)
        style.detail = DETAIL::PATH_AND_CLOCK;
    return style;
}

int report_timing(ATCL_ARGS& args)
{
    const TIMED_DESIGN design;
    const CHECK_OPTION& check = get_check(args);
    const REPORTED_TIMING timing(get_selection(args));
    TDB_NETLIST& netlist = timing.netlist();

    const unsigned count = args.get_uint_arg_option("npaths").value_or(1);
    const std::vector<STA_PATH> paths =
        sta_find_worst_paths(netlist, STA_SCOPE::only(check.check), count == 0 ? SIZE_MAX : count);
    deliver(args,
            sta_report_paths(netlist, paths, get_style(args), panel_name(args, fmt::format("{} Paths", check.title))));
    return args.ok_list(
        {std::to_string(paths.size()), paths.empty() ? "" : sta_format_time(paths.front().slack.slack)});
}

int create_timing_summary(ATCL_ARGS& args)
{
    const TIMED_DESIGN design;
    const REPORTED_TIMING timing;
    if (args.is_option_given("mpw"))
        return deliver(
            args, sta_report_summary(timing.netlist(), std::nullopt, panel_name(args, "Minimum Pulse Width Summary")));
    const CHECK_OPTION& check = get_check(args);
    return deliver(args, sta_report_summary(timing.netlist(), check.check,
                                            panel_name(args, fmt::format("{} Summary", check.title))));
}

int report_clocks(ATCL_ARGS& args)
{
    const TIMED_DESIGN design;
    return deliver(args, sta_report_clocks(REPORTED_TIMING().netlist(), panel_name(args, "Clocks")));
}

int report_clock_fmax_summary(ATCL_ARGS& args)
{
    const TIMED_DESIGN design;
    return deliver(args, sta_report_fmax(REPORTED_TIMING().netlist(), panel_name(args, "Fmax Summary")));
}

std::vector<ATCL_OPTION> with_panel_options(std::vector<ATCL_OPTION> options = {})
{
    options.push_back(atcl_text("panel_name", "Files the result in the timing report under this name"));
    options.push_back(atcl_flag("stdout", "Prints it even then"));
    return options;
}

std::vector<ATCL_OPTION> with_check_options(std::vector<ATCL_OPTION> options)
{
    options.insert(options.begin(), {atcl_flag("setup", "Setup checks; the default"), atcl_flag("hold", "Hold checks"),
                                     atcl_flag("recovery", "Setup checks of asynchronous clears"),
                                     atcl_flag("removal", "Hold checks of asynchronous clears")});
    return with_panel_options(std::move(options));
}

/// What other timers call the reports here, for a user who knows them.
const ATCL_UNSUPPORTED_COMMANDS l_counterparts({"report_checks"},
                                               "is another timer's command: here the path report is report_timing");

const ATCL_GLOBAL_COMMANDS l_commands({
    {"worst_slack",
     worst_slack,
     "The worst slack over all corners in picoseconds, from a full analysis that changes nothing. Empty when nothing "
     "is "
     "constrained.",
     {atcl_text("check", "Setup includes recovery, and hold removal").positional().one_of({"setup", "hold"})}},
    {"report_timing",
     report_timing,
     "Reports the worst path into each of the worst end points. Answers their number and the worst slack in "
     "nanoseconds.",
     with_check_options(
         {atcl_text("from", "Registers or ports at which the paths start"), atcl_text("through", "Cells on the way"),
          atcl_text("to", "Registers or ports at which they end"), atcl_text("from_clock", "Launching clocks"),
          atcl_text("to_clock", "Capturing clocks"), atcl_uint("npaths", "How many; 1 by default, 0 for all"),
          atcl_text("detail", "How much of each path; by default a summary in a panel, and else path_and_clock")
              .one_of({"summary", "path_only", "path_and_clock", "full_path"}),
          atcl_text("extra_info", "basic, the default, adds locations, and all also fanouts")
              .one_of({"basic", "all", "none"}),
          atcl_flag("show_routing", "Lists the routing elements of each connection")}),
     {"setup", "hold", "recovery", "removal"}},
    {"create_timing_summary",
     create_timing_summary,
     "Reports the worst and the total negative slack of each capturing clock.",
     with_check_options({atcl_flag("mpw", "Minimum pulse width checks")}),
     {"setup", "hold", "recovery", "removal", "mpw"}},
    {"report_clocks", report_clocks, "Reports the clocks with their periods and edges.", with_panel_options()},
    {"report_clock_fmax_summary", report_clock_fmax_summary,
     "Reports the highest frequency at which the paths within each clock meet setup.", with_panel_options()},
});

} // namespace
