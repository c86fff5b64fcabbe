#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(REPORT_LABEL, int32_t,
           COMPILATION = 1,     // report locked and loaded for the timing panels
           TIMING_ANALYZER = 3, // linked timing report
           TIMING = 4,          // report in which timing commands make their panels
           FIT = 8,             // fit report
);
