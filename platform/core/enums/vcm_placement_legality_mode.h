#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(VCM_PLACEMENT_LEGALITY_MODE, int32_t,
           BLOCK_RULES = 1, // the rules of the block around the site
           PLACER = 2,      // those, and every atom of the block where its location constraints let the placer put it
);
