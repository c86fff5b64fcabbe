#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(TCL_OPTION_KIND, int32_t,
           FLAG = 0,        // option without argument
           TEXT = 1,        // one text argument
           INT = 3,         // one integer argument
           UINT = 4,        // one unsigned integer argument
           STRING_LIST = 5, // list of texts
);
