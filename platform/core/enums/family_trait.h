#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(FAMILY_TRAIT, int32_t,
           HAS_LUTRAM = 152,          // family supports LUTRAM; prefit LUTRAM checks run
           PRE_FITTER_FPP = 153,      // family supports the pre-fitter periphery floorplan; required
           LUTRAM_DATA_IN_HIPI = 204, // LUTRAM data registers become fabric registers by default
);
