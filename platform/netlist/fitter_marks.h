#pragma once

#include <string_view>

// Metadata that the fitter's passes set on the cells that they made or handled, and that each takes, where it meets
// it, for a mark that it set itself. A design cannot give them.

/// On a clock gate: the number of the group of sector gates that it belongs to.
inline constexpr std::string_view SECTOR_GATE_GROUP_KEY = "SECTOR_LEVEL_CLK_GATE_GROUP";
/// On a clock gate of a group: SECTOR_GATE_ORIGINAL on the gate that the others were copied from.
inline constexpr std::string_view SECTOR_GATE_ROLE_KEY = "SECTOR_LEVEL_CLK_GATE";
inline constexpr std::string_view SECTOR_GATE_ORIGINAL = "ORIGINAL";

/// On a cell that a RAM enable conversion made.
inline constexpr std::string_view RAM_ENABLE_CELL_KEY = "RAM_ENABLE_CELL";

/// Before a terminal of a periphery block, as in "PORT_PIN:D[0]": the number of the pin that its name was translated
/// to.
inline constexpr std::string_view PORT_PIN_KEY = "PORT_PIN:";
