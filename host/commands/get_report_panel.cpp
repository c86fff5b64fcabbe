#include "platform/core/user_error.h"
#include "platform/reports/rdb_report.h"
#include "platform/tcl/package.h"

namespace {

const RDB_OBJECT& find_panel(const ATCL_ARGS& args)
{
    const REPORT_LABEL label =
        enum_from_name<REPORT_LABEL>(args.get_one_arg_option("report")).value_or(REPORT_LABEL::FIT);
    const RDB_OBJECT* panel = &RDB_REPORT::get_report(label).get_main_folder();
    for (const std::string& name : args.get_mult_arg_option("name")) {
        const auto* folder = dynamic_cast<const RDB_FOLDER_OBJECT*>(panel);
        panel = folder ? folder->find_object_recursively(name) : nullptr;
        if (!panel)
            throw USER_ERROR("The report has no panel \"{}\"", name);
    }
    return *panel;
}

std::vector<std::string> actions_of(const RDB_OBJECT& panel)
{
    std::vector<std::string> words;
    if (const auto* table = dynamic_cast<const RDB_TCL_TABLE_OBJECT*>(&panel)) {
        for (const RDB_CMD_TEMPLATE& action : table->get_cmds())
            words.insert(words.end(), {action.label, action.command});
    }
    return words;
}

std::vector<std::string> content_of(const RDB_OBJECT& panel)
{
    std::vector<std::string> elements;
    if (const auto* table = dynamic_cast<const RDB_TABLE_OBJECT*>(&panel)) {
        for (const RDB_ROW& row : table->get_rows())
            elements.push_back(atcl_join_list(row));
    } else if (const auto* folder = dynamic_cast<const RDB_FOLDER_OBJECT*>(&panel)) {
        for (const auto& object : folder->get_objects())
            elements.push_back(object->get_name());
    }
    return elements;
}

int get_report_panel(ATCL_ARGS& args)
{
    const RDB_OBJECT& panel = find_panel(args);
    return args.ok_list(args.get_no_arg_option("actions") ? actions_of(panel) : content_of(panel));
}

const ATCL_GLOBAL_COMMANDS l_commands({
    {"get_report_panel",
     get_report_panel,
     "Answers the rows of a report table, header first and hidden columns included, or the names in a folder.",
     {atcl_text("report", "Which report; fit if left out").one_of({"fit", "timing", "timing_analyzer", "compilation"}),
      atcl_flag("actions", "Answer the table's actions instead, as labels and commands"),
      atcl_list("name", "Folders to search in, then the panel; none gives the main folder").positional().optional()}},
});

} // namespace
