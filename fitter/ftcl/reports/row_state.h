#pragma once

#include "platform/reports/rdb_table.h"

// A row of a change table starts as "Current". Once its checkpoints mean nothing any more it is "Previous" or
// "Reverted", with Checkpoint "Invalid" and Pre_CID "-1". A null table, or one without those columns, is left alone.

// Every row, "Reverted" ones included: what a new load of the design makes of the rows of earlier sessions.
void ftcl_eco_report_mark_previous(RDB_TABLE_OBJECT* table);

// The rows that are still "Current": when the checkpoints that they name are gone, but the design stays loaded.
void ftcl_eco_report_mark_ended(RDB_TABLE_OBJECT* table);

// Marks the rows whose change came after the checkpoint.
void ftcl_eco_report_mark_reverted(RDB_TABLE_OBJECT* table, int checkpoint);
