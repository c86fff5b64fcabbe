#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(VCM_FIND_LOC_STATUS, int32_t,
           DEDICATED_WIRING = 0,    // node has dedicated wiring
           CONSTRAINT_CONFLICT = 1, // conflict with a location or region constraint
           CLOCK_ILLEGAL = 2,       // clock legality failure
           UNSUPPORTED_NODE = 3,    // unsupported node type
           NON_LAB_LOCATION = 4,    // non-LAB location for a LAB node
           MIXED_PARTITIONS = 5,    // LAB would mix nodes of different partitions
           NO_EMPTY_LOCATION = 6,   // no empty location found
           ALM_ILLEGAL = 7,         // logic element legality failure
           IMPLEMENT = 8,           // failure lies in the implement status
           SUCCESS = 9,             // location found
);
