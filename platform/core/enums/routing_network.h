#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(ROUTING_NETWORK, int32_t,
           BLC = 0, // routing network blc
           CRF = 1, // routing network crf
           FCD = 2, // routing network fcd
);
