#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(CONSTRAINT_SOURCE, int32_t,
           USER_LOCATION = 7,           // user location assignment
           ANY_LOCKED_AREA = 8,         // has any locked area
           USER_LOCATION_SECONDARY = 9, // a second user-location source
           EFFECTIVE_LOCATION = 14,     // intersection of all locked areas
           PERIPHERY_TRANSFER = 5050,   // the fitter has fixed a register next to its periphery block
);
