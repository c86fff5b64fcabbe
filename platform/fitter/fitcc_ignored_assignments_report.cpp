#include "platform/fitter/fitcc_ignored_assignments_report.h"

#include "platform/core/messages.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/assignments.h"
#include "platform/reports/rdb_report.h"

void FITCC_IGNORED_ASSIGNMENTS_REPORT::flush()
{
    auto& names = FITCC_ENV::get_env()->get_atom_netlist()->get_namespace();
    auto table = std::make_unique<RDB_TABLE_OBJECT>("Ignored Assignments");
    table->add_row({"Name", "Instance", "Value"});
    for (const PROJECT_OPTION option : enum_values<PROJECT_OPTION>()) {
        for (const auto& [instance, assignment] : ACF_MANAGER::get().get_all(option)) {
            if (instance.empty() || names.get_instance_name(instance))
                continue;
            table->add_row({std::string(enum_name(option)), instance, assignment.get_string_value()});
            // Those two have been warned of when the constraints were loaded.
            if (option != PROJECT_OPTION::LOCATION && option != PROJECT_OPTION::REGION)
                msg_warning("The {} assignment to {} is ignored: the design has no such instance", enum_name(option),
                            instance);
        }
    }
    RDB_FOLDER_OBJECT& folder = RDB_REPORT::get_report(REPORT_LABEL::FIT).get_main_folder();
    folder.remove(table->get_name());
    if (table->get_number_of_rows() > 1)
        folder.replace(std::move(table));
}
