#pragma once

class CDB_CHIP_DB_ENTRY;

namespace VODAZ {

/// Routes every connection anew, one at a time, and posts how many failed. The design stays as it is.
bool test_vodaz_incremental_router(CDB_CHIP_DB_ENTRY& chip);

} // namespace VODAZ
