#include "fitter/ftcl/reports/row_state.h"

#include "fitter/ftcl/reports/change_tables.h"
#include "platform/core/text.h"

namespace {

template <typename PREDICATE>
void invalidate_rows(RDB_TABLE_OBJECT* table, const char* state, PREDICATE selects_checkpoint)
{
    if (!table)
        return;
    const auto iteration = table->find_col_index(FTCL_ECO_ITERATION_COLUMN);
    const auto checkpoint = table->find_col_index(FTCL_ECO_CHECKPOINT_COLUMN);
    const auto pre_cid = table->find_col_index(FTCL_ECO_PRE_CID_COLUMN);
    if (!iteration || !checkpoint || !pre_cid)
        return;

    for (size_t row = 1; row < table->get_number_of_rows(); ++row) {
        if (!selects_checkpoint(gen_parse_number<int>(table->get_rows()[row][*checkpoint])))
            continue;
        table->set_string_element_data(row, *iteration, state);
        table->set_string_element_data(row, *checkpoint, "Invalid");
        table->set_string_element_data(row, *pre_cid, "-1");
    }
}

} // namespace

void ftcl_eco_report_mark_previous(RDB_TABLE_OBJECT* table)
{
    invalidate_rows(table, "Previous", [](std::optional<int>) { return true; });
}

void ftcl_eco_report_mark_ended(RDB_TABLE_OBJECT* table)
{
    invalidate_rows(table, "Previous", [](std::optional<int> own) { return own.has_value(); });
}

void ftcl_eco_report_mark_reverted(RDB_TABLE_OBJECT* table, int checkpoint)
{
    invalidate_rows(table, RDB_ECO_REVERTED, [=](std::optional<int> own) { return own && *own > checkpoint; });
}
