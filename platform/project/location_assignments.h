#pragma once

class CDB_CHIP_DB_ENTRY;

/// Replaces the chip's constraints by those that the LOCATION and REGION assignments ask for. An assignment to a port
/// binds its pad, so call it once the I/O atoms exist. Throws USER_ERROR for one that the device cannot meet, and warns
/// of one that names nothing.
void qhd_apply_location_assignments(CDB_CHIP_DB_ENTRY& chip);
