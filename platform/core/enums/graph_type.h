#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(GRAPH_TYPE, int32_t,
           FULL = 0,           // the whole routing graph
           GENERAL_FABRIC = 2, // reroutable edges that count towards fanout limits
           DEDICATED = 3,      // dedicated links inside and between blocks
           CLOCK_NETWORK = 1,  // global clock network, down to the clock pins
);
