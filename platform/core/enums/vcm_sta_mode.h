#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(VCM_IMPLEMENT_STA_MODE, int32_t,
           OFF = 0,                   // no timing analysis in legalization
           INCR_ONLY = 1,             // incremental annotation only
           PERFORM_ANALYSIS = 2,      // tap flow default
           PERFORM_ANALYSIS_ONLY = 3, // default of enable_ista
           INCREMENTAL = 4,           // incremental analysis
);
