#pragma once

class CDB_CHIP_DB_ENTRY;

/// After sinks have moved between the copies of a sector-level clock gate: a sink whose clock still comes down the
/// spine tap of its old gate is routed again from its new one. The rest of the routing stays as it is, and a design
/// that is not routed yet is left alone. What cannot be routed is left unrouted, for the route stage.
void lchip_rewire_spine_tap_to_sector_level_clk_gate(CDB_CHIP_DB_ENTRY* chip);
