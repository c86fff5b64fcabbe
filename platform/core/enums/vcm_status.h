#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(VCM_IMPLEMENT_STATUS, int32_t,
           CLOCK_OVERUSE = 0,         // row clock or fabric-register clock overuse, or outside clock region
           ALM_ILLEGAL = 1,           // logic element legality failure
           LAB_ILLEGAL = 2,           // LAB legality failure, likely control signals
           UNSUPPORTED_ROUTE = 3,     // incremental router does not support the route
           NO_ROUTE = 4,              // no route found
           NON_GLOBAL_HIPI_CLOCK = 5, // fabric register clock is not global
           GLOBAL_NOT_ROUTED = 6,     // global source not routed on the clock network
           HIPI_PLACEMENT_FAILED = 7, // fabric register cannot be placed on existing routing
           DONT_TOUCH_NODE = 8,       // an affected node is timing do-not-touch
           DONT_TOUCH_ROUTING = 9,    // affected routing is timing do-not-touch
           PERIPHERY_CHANGE = 10,     // only connection changes are supported for periphery nodes
           INCOMPLETE_PLACEMENT = 11, // modified nodes are still unplaced
           OK = 12,                   // legal, implemented
);
