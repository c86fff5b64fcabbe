#include "fitter/ftcl/reports/change_registry.h"

#include "fitter/ftcl/reports/change_tables.h"
#include "fitter/ftcl/reports/row_state.h"
#include "platform/core/scope_guard.h"
#include "platform/project/fit_record.h"
#include "platform/reports/rdb_names.h"
#include "platform/reports/rdb_report.h"
#include "platform/reports/rdb_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>

namespace {

constexpr const char NODES_NOT_AS_FITTED[] = "Nodes Not As The Fit Stored Them";

constexpr const char* CHANGE_TITLES[] = {RDB_ECO_NODE_CHANGES, RDB_ECO_CONNECTION_CHANGES, RDB_ECO_LUTMAKS_CHANGES,
                                         RDB_ECO_IO_SETTING_CHANGES, RDB_ECO_PLACEMENT_CHANGES};

struct REGISTERED {
    FTCL_ECO_REPORT_HEADER header;
    std::unique_ptr<RDB_TABLE_OBJECT> table;
};

// In the order in which the titles were first recorded.
std::vector<REGISTERED> l_registered;

RDB_TABLE_OBJECT* find_filed_table(std::string_view folder_name, std::string_view title)
{
    const RDB_FOLDER_OBJECT* folder = ftcl_eco_report_find_folder(folder_name, false);
    return folder ? folder->find_table(title) : nullptr;
}

void register_rows(const FTCL_ECO_REPORT_ROW& table)
{
    for (REGISTERED& registered : l_registered) {
        if (registered.header.m_title != table.m_title)
            continue;
        for (const RDB_ROW& row : table.m_rows)
            registered.table->add_row(row);
        return;
    }
    l_registered.push_back({table, ftcl_eco_report_build_table(table)});
}

// A connection that followed automatically is listed once, and not at all if the user also made it by hand.
// This waits for the commit, because until then an undo can take away the row that made another redundant.
void drop_redundant_connections(std::vector<RDB_ROW>& rows)
{
    enum COLUMN { ACTION = 1, SOURCE, NODE, PORT, REASON, ITERATION };
    const auto is_automatic = [](const RDB_ROW& row) { return row[REASON] == FTCL_ECO_AUTO_RAM_REASON; };
    const auto key = [](const RDB_ROW& row) {
        return RDB_ROW{row[ACTION], row[SOURCE], row[NODE], row[PORT], row[ITERATION]};
    };

    std::map<RDB_ROW, const RDB_ROW*> preferred;
    for (const RDB_ROW& row : rows) {
        const RDB_ROW*& best = preferred[key(row)];
        if (!best || is_automatic(*best))
            best = &row;
    }
    std::vector<RDB_ROW> kept;
    for (const RDB_ROW& row : rows) {
        if (!is_automatic(row) || preferred[key(row)] == &row)
            kept.push_back(row);
    }
    rows = std::move(kept);
}

void file_changes(const REGISTERED& registered)
{
    const std::vector<RDB_ROW>& rows = registered.table->get_rows();
    FTCL_ECO_REPORT_ROW table{registered.header, {rows.begin() + 1, rows.end()}};
    if (table.m_title == RDB_ECO_CONNECTION_CHANGES)
        drop_redundant_connections(table.m_rows);
    ftcl_eco_report_file_table(ftcl_eco_report_build_table(table), RDB_ECO_CHANGE_FOLDER_NAME);
}

void set_pre_cid(FTCL_ECO_REPORT_ROW& table, int checkpoint)
{
    const auto column = std::ranges::find(table.m_columns, FTCL_ECO_PRE_CID_COLUMN);
    if (column == table.m_columns.end())
        return;
    for (RDB_ROW& row : table.m_rows)
        row[column - table.m_columns.begin()] = std::to_string(checkpoint);
}

} // namespace

FTCL_ECO_CHANGE_SCOPE* FTCL_ECO_CHANGE_SCOPE::s_innermost = nullptr;

FTCL_ECO_CHANGE_SCOPE::FTCL_ECO_CHANGE_SCOPE(int checkpoint_before)
    : m_outer(std::exchange(s_innermost, this)), m_checkpoint_before(checkpoint_before)
{
}

FTCL_ECO_CHANGE_SCOPE::~FTCL_ECO_CHANGE_SCOPE()
{
    s_innermost = m_outer;
}

void FTCL_ECO_CHANGE_SCOPE::keep()
{
    FTCL_ECO_CHANGE_SCOPE* const innermost = std::exchange(s_innermost, m_outer);
    for (PENDING& pending : std::exchange(m_pending, {})) {
        set_pre_cid(pending.table, m_checkpoint_before);
        ftcl_eco_report_record_change(std::move(pending.table), pending.show);
    }
    s_innermost = innermost;
}

void ftcl_eco_report_record_change(FTCL_ECO_REPORT_ROW table, bool show)
{
    if (FTCL_ECO_CHANGE_SCOPE* scope = FTCL_ECO_CHANGE_SCOPE::s_innermost) {
        scope->m_pending.push_back({std::move(table), show});
        return;
    }
    if (show)
        table.add_to_report();
    register_rows(table);
}

// Rows of ended contexts are no longer "Current", so only those of the present one can be reverted. The change folder
// holds such rows only while a commit is under way.
void ftcl_eco_report_restore_checkpoint(int checkpoint)
{
    for (REGISTERED& registered : l_registered)
        ftcl_eco_report_mark_reverted(registered.table.get(), checkpoint);
    for (const char* folder_name : {RDB_ECO_CHANGE_FOLDER_NAME, RDB_ECO_GUI_CHANGE_FOLDER_NAME}) {
        for (const char* title : CHANGE_TITLES)
            ftcl_eco_report_mark_reverted(find_filed_table(folder_name, title), checkpoint);
    }
}

void ftcl_eco_report_end_context(bool design_stays_loaded)
{
    for (REGISTERED& registered : l_registered)
        ftcl_eco_report_mark_ended(registered.table.get());
    for (const char* title : CHANGE_TITLES) {
        ftcl_eco_report_mark_ended(find_filed_table(RDB_ECO_GUI_CHANGE_FOLDER_NAME, title));
        if (design_stays_loaded)
            ftcl_eco_report_mark_ended(find_filed_table(RDB_ECO_CHANGE_FOLDER_NAME, title));
    }
}

void ftcl_eco_report_init_on_load()
{
    for (const char* name : {RDB_ECO_GUI_LEGAL_LOCATION_FOLDER_NAME, RDB_ECO_GUI_NODE_PORTS_FOLDER_NAME,
                             RDB_ECO_GUI_CONNECTION_REPORT_FOLDER_NAME}) {
        if (RDB_FOLDER_OBJECT* folder = ftcl_eco_report_find_folder(name, false))
            folder->clear();
    }
    for (const char* folder_name : {RDB_ECO_CHANGE_FOLDER_NAME, RDB_ECO_GUI_CHANGE_FOLDER_NAME}) {
        for (const char* title : CHANGE_TITLES)
            ftcl_eco_report_mark_previous(find_filed_table(folder_name, title));
    }
}

void ftcl_eco_report_drop_changes()
{
    l_registered.clear();
}

void ftcl_eco_report_commit_changes(bool checks_passed)
{
    if (!checks_passed)
        return;
    FTCL_ECO_CHANGE_FILING filing;
    filing.keep();
}

FTCL_ECO_CHANGE_FILING::FTCL_ECO_CHANGE_FILING()
{
    for (const REGISTERED& registered : l_registered) {
        const RDB_TABLE_OBJECT* filed = find_filed_table(RDB_ECO_CHANGE_FOLDER_NAME, registered.header.m_title);
        m_rows_before.emplace_back(registered.header.m_title, filed ? filed->get_number_of_rows() : 0);
        file_changes(registered);
    }
}

FTCL_ECO_CHANGE_FILING::~FTCL_ECO_CHANGE_FILING()
{
    if (m_is_kept)
        return;
    RDB_FOLDER_OBJECT* folder = ftcl_eco_report_find_folder(RDB_ECO_CHANGE_FOLDER_NAME, false);
    for (const auto& [title, rows] : m_rows_before) {
        RDB_TABLE_OBJECT* filed = folder ? folder->find_table(title) : nullptr;
        if (filed && rows > 0)
            filed->remove_rows_from(rows);
        else if (filed)
            folder->remove(title);
    }
}

void FTCL_ECO_CHANGE_FILING::keep()
{
    m_is_kept = true;
    l_registered.clear();
}

void ftcl_eco_write_change_report()
{
    const QHD_DESIGN* design = QHD_DESIGN::get();
    const std::optional<QHD_FIT_CHANGES> since_fit = design ? qhd_changes_since_fit(*design) : std::nullopt;
    if (since_fit && !since_fit->differs) {
        std::error_code ignored; // the design is the one its fit stored again
        std::filesystem::remove(RDB_REPORT::get_output_path("fit.eco.rpt"), ignored);
        return;
    }
    RDB_FOLDER_OBJECT* folder = ftcl_eco_report_find_folder(RDB_ECO_CHANGE_FOLDER_NAME, since_fit.has_value());
    if (!folder || (folder->empty() && !since_fit))
        return;
    // Beside the rows of the edits, which no command but the edits writes, the nodes that differ are listed for
    // this report alone: the next commit lists them anew.
    const SCOPE_GUARD unlist([folder] { folder->remove(NODES_NOT_AS_FITTED); });
    if (since_fit) {
        RDB_TABLE_OBJECT& nodes = folder->create_table(NODES_NOT_AS_FITTED, {"Node"});
        for (const std::string& node : since_fit->nodes)
            nodes.add_row({node});
    }
    const std::string title = fmt::format("Fitter ECO Change Report for {}", RDB_REPORT::get_revision_name());
    RDB_REPORT::write_output_file("fit.eco.rpt", rdb_report_to_text(*folder, title));
}
