#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(DEVICE_TRAIT, int32_t,
           LUTRAM_DATA_REGISTER_IN_FABRIC = 42, // as the family trait; asked of the device, not the part
           AUTO_DELAY_CHAINS = 53,              // the fitter may choose the settings of I/O delay chains
);
