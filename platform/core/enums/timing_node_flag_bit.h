#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(TIMING_NODE_FLAG_BIT, int32_t,
           KEEPER_PORT = 14,    // path start or end other than a register
           REGISTER = 15,       // register node; a keeper
           KEEPER_CLOCKED = 16, // further clocked keeper kind
);
