#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(OPTION_VALUE, int32_t,
           ON = 2,                // assignment is on
           OFF = 3,               // enumerated option value off
           PACK_FOR_DENSITY = 92, // value of option 828: no spreading
           ALL_PATHS = 201,       // hold optimization on all paths
           DELAY_CHAIN_1 = 220,   // decodes to delay-chain level 1
           DELAY_CHAIN_2 = 221,   // decodes to delay-chain level 2
           DELAY_CHAIN_3 = 222,   // decodes to delay-chain level 4
           TESSEL_REGISTER = 429, // register must be a fabric register
);
