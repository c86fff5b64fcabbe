#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(SNAPSHOT, int32_t,
           NONE = 0,         // snapshot named "none"
           SOURCE = 1,       // snapshot named "source"
           ELABORATED = 2,   // snapshot named "elaborated"
           PARTITIONED = 3,  // snapshot named "partitioned"
           WYSIWYG = 4,      // snapshot named "wysiwyg"
           SYNTHESIZED = 5,  // snapshot named "synthesized"
           PLANNED = 6,      // snapshot named "planned"
           EARLY_PLACED = 7, // snapshot named "early_placed"
           PLACED = 8,       // snapshot named "placed"
           ROUTED = 9,       // routed snapshot
           RETIMED = 10,     // retimed snapshot
           FASTFORWARD = 11, // last early snapshot
           FINAL = 12,       // final snapshot; tap flow is not early
           ALL = 13,         // snapshot named "_all"
           LEGACY = 14,      // snapshot named "legacy"
           LIVE = 15,        // snapshot named "live"
           INVALID = 16,     // snapshot named "invalid"
);
