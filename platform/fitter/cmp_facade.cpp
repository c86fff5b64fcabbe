#include "platform/fitter/cmp_facade.h"

#include "platform/device/dev_device.h"
#include "platform/project/qhd_project.h"
#include "platform/reports/rdb_report.h"
#include "platform/routing/cdb_chip_db_entry.h"

// A design that was built in memory can be fitted without a project; it is then "top" in the working directory.

CMP_FACADE* CMP_FACADE::get()
{
    static CMP_FACADE facade;
    return CDB_CHIP_DB_ENTRY::get() ? &facade : nullptr;
}

const DEV_DEVICE& CMP_FACADE::get_device() const
{
    return CDB_CHIP_DB_ENTRY::get()->get_device();
}

FAMILY CMP_FACADE::get_family() const
{
    return get_device().get_family_enum();
}

std::string CMP_FACADE::get_family_name() const
{
    return std::string(enum_name(get_family()));
}

std::string CMP_FACADE::get_revision_name() const
{
    return QHD_PROJECT::get() ? QHD_PROJECT::get()->get_revision_name() : "top";
}

FIO_PATH CMP_FACADE::get_project_directory() const
{
    return QHD_PROJECT::get() ? QHD_PROJECT::get()->get_project_directory() : std::filesystem::current_path();
}

uint64_t CMP_FACADE::get_seed() const
{
    return QHD_PROJECT::get() ? QHD_PROJECT::get()->get_seed() : QHD_PROJECT_SETUP{}.seed;
}

namespace {

void set_module_status(std::string_view module, std::string status)
{
    RDB_FOLDER_OBJECT& folder = RDB_REPORT::get_report(REPORT_LABEL::COMPILATION).get_main_folder();
    RDB_TABLE_OBJECT* table = folder.find_table(RDB_FLOW_STATUS_TABLE);
    if (!table)
        table = &folder.create_table(RDB_FLOW_STATUS_TABLE, {"Module", "Status"});
    const std::vector<RDB_ROW>& rows = table->get_rows();
    for (size_t row = 1; row < rows.size(); ++row) {
        if (rows[row][0] == module)
            return table->set_string_element_data(row, 1, std::move(status));
    }
    table->add_row({std::string(module), std::move(status)});
}

} // namespace

void CMP_FACADE::start_module(std::string_view module) const
{
    set_module_status(module, "In progress");
}

void CMP_FACADE::end_module(std::string_view module, bool succeeded) const
{
    set_module_status(module, succeeded ? "Successful" : "Failed");
}
