#pragma once

#include "platform/reports/rdb_table.h"

// A row of a change table starts as "Current". Once its checkpoints mean nothing any more it is "Previous" or
// "Reverted", with Checkpoint "Invalid" and Pre_CID "-1". A null table, or one without those columns, is left alone.

void ftcl_eco_report_mark_previous(RDB_TABLE_OBJECT* table);

// Marks the rows, from `first_row` on, whose change came after the checkpoint.
void ftcl_eco_report_mark_reverted(RDB_TABLE_OBJECT* table, int checkpoint, size_t first_row = 1);
