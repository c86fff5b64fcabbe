#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(CDB_TRAVERSE, int32_t,
           LOCAL = 0,        // inside one netlist
           FLATTEN = 1,      // through boxes and boundary ports, hiding them
           HIERARCHICAL = 2, // the whole hierarchy, showing boxes and boundary ports
);
