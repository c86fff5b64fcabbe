#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(TDC_REQUEST_TYPE, int32_t,
           MUST_REFLECT_NETLIST_CHANGES = 0, // timing data must follow netlist edits
           READ_FROM_DISK = 2,               // load the stored timing netlist
);
