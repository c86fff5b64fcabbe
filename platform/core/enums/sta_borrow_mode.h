#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(STA_BORROW_MODE, int32_t,
           BORROW_OFF = 0,     // set while hold slack is first measured
           BORROW_COMPUTE = 1, // set while optimal borrow is computed
           BORROW_FROM_DB = 2, // timing uses the stored borrow values
);
