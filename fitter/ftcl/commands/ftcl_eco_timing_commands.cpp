// The timing of the design as the edits have left it: the host's reports, filed in the ECO timing folder.

#include "fitter/ftcl/eco/ftcl_eco_context.h"
#include "fitter/ftcl/eco/ftcl_eco_tcl.h"
#include "fitter/ftcl/frame/commands.h"
#include "fitter/ftcl/frame/messages.h"
#include "fitter/ftcl/reports/timing_panels.h"
#include "platform/core/text.h"
#include "platform/reports/rdb_report.h"

namespace {

/// "setup", "hold", "recovery", "removal", or empty when no flag is given.
std::string get_analysis(const ATCL_ARGS& args)
{
    for (const char* analysis : {"setup", "hold", "recovery", "removal"}) {
        if (args.is_option_given(analysis))
            return analysis;
    }
    return {};
}

std::string with_analysis(const std::string& title, const std::string& analysis)
{
    return analysis.empty() ? title + " - " : title + " - " + gen_toupper(analysis.substr(0, 1)) + analysis.substr(1);
}

std::vector<std::string> begin_host_command(const char* name, const std::string& analysis, const std::string& panel)
{
    std::vector<std::string> words{name, "-panel_name", panel};
    if (!analysis.empty())
        words.push_back("-" + analysis);
    return words;
}

void remove_old_panel(const std::string& name)
{
    const RDB_FOLDER_OBJECT& folder = RDB_REPORT::get_report(REPORT_LABEL::TIMING).get_main_folder();
    if (const RDB_OBJECT* old = folder.find_object_recursively(name))
        old->get_parent()->remove(name);
}

/// With `row_analysis`, the rows of the panel are clocks, and get actions that report their paths.
int run_timing_report(const ATCL_ARGS& args, const std::vector<std::string>& host_command, const std::string& panel,
                      const std::string& row_analysis)
{
    // All that the command does needs timing, so no option of it can be left out.
    if (!ftcl_eco_check_timing_available(true, args.command().name, "") || !ftcl_eco_require_environment())
        return TCL_ERROR;
    if (!FTCL_ECO_CONTEXT::get().get_unplaced_modified_nodes(true).empty())
        ftcl_msg_eco_report_timing_not_legalized().post();

    remove_old_panel(panel);
    const int report_code = eval_words(args.interp(), host_command);
    const std::string report_result = atcl_get_result(args.interp());
    // Before the flush, so that what is on disk has the panel in its final place.
    ftcl_eco_report_add_timing_actions(panel, row_analysis);
    const int flush_code = eval_words(args.interp(), {"allow_and_flush_report_disk_writes"});
    return report_code == TCL_OK ? flush_code : args.error(report_result);
}

} // namespace

int fitter_report_timing(ATCL_ARGS& args)
{
    const std::string analysis = get_analysis(args);
    std::string panel = args.get_one_arg_option("panel_name");
    if (panel.empty() && !analysis.empty())
        panel = with_analysis("Fitter", analysis);

    std::vector<std::string> words = begin_host_command("report_timing", analysis, panel);
    for (const std::string option :
         {"from", "through", "to", "from_clock", "to_clock", "npaths", "extra_info", "detail"}) {
        if (const std::string& value = args.get_one_arg_option(option); !value.empty())
            words.insert(words.end(), {"-" + option, value});
    }
    if (args.is_option_given("show_routing"))
        words.emplace_back("-show_routing");
    return run_timing_report(args, words, panel, "");
}

int fitter_timing_summary(ATCL_ARGS& args)
{
    const std::string analysis = get_analysis(args);
    std::string panel = args.get_one_arg_option("panel_name");
    if (!panel.empty() || !analysis.empty())
        panel = with_analysis(panel.empty() ? "Fitter Timing Summary" : panel, analysis);
    // A summary filed as a panel is printed too, as one without a panel is.
    std::vector<std::string> words = begin_host_command("create_timing_summary", analysis, panel);
    words.emplace_back("-stdout");
    return run_timing_report(args, words, panel, analysis);
}
