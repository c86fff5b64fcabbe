#pragma once

#include <cstdint>
#include <string>

/// The mask as an equation over the letters A to F, such as "A & (C | B)"; "VCC" or "GND" for a constant. From the
/// tightest operator to the loosest: !, &, ^, |.
std::string ftcl_eco_lut_mask_to_equation(uint64_t mask, int size = 6);
