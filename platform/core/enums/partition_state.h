#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(PARTITION_STATE, int32_t,
           DEFAULT = 0,          // full netlist and routing
           BBIC_DEPOPULATED = 1, // reduced copy of a black-boxed partition
);
