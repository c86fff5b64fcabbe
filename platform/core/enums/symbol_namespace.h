#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(SYMBOL_NAMESPACE, int32_t,
           GENERAL = 1,     // namespace of the LUT mode symbols FRAC, FRACTURED, LUT6
           METADATA = 4,    // atom metadata keys and values
           INPUT_PORT = 8,  // port symbol of an input terminal
           OUTPUT_PORT = 9, // output port symbols
);
