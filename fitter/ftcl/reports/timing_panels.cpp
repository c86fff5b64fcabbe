#include "fitter/ftcl/reports/timing_panels.h"

#include "fitter/ftcl/reports/report_row.h"
#include "platform/core/text.h"
#include "platform/reports/rdb_names.h"
#include "platform/reports/rdb_report.h"

#include <fmt/format.h>

namespace {

void add_clock_actions(RDB_TCL_TABLE_OBJECT& table, const std::string& type)
{
    const std::string capitalised = gen_toupper(type.substr(0, 1)) + type.substr(1);
    const auto command = [&](std::string_view options) {
        return fmt::format(
            "fitter_report_timing -{} -panel_name {{{} - %COL_0%}} -to_clock %COL_0% {} -detail full_path", type,
            capitalised, options);
    };
    table.add_cmd_template(
        ftcl_eco_report_make_action("Report Timing", "Report timing of a clock path", command("-npaths 10")));
    table.add_cmd_template(ftcl_eco_report_make_action("Report Timing (Detailed)",
                                                       "Report timing of a clock path (detailed)",
                                                       command("-npaths 50 -show_routing -extra_info all")));
}

} // namespace

void ftcl_eco_report_add_timing_actions(const std::string& panel_name, const std::string& analysis_type)
{
    const RDB_OBJECT* found =
        RDB_REPORT::get_report(REPORT_LABEL::TIMING).get_main_folder().find_object_recursively(panel_name);
    if (!found)
        return;

    std::unique_ptr<RDB_OBJECT> panel = found->get_parent()->remove(panel_name);
    if (auto* table = dynamic_cast<RDB_TCL_TABLE_OBJECT*>(panel.get())) {
        table->clear_cmds();
        if (!analysis_type.empty())
            add_clock_actions(*table, analysis_type);
    }
    ftcl_eco_report_find_folder(RDB_ECO_GUI_TIMING_REPORT_FOLDER_NAME, true)->replace(std::move(panel));
}
