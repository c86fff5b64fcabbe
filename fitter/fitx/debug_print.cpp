#include "fitter/fitx/debug_print.h"

#include "platform/core/settings.h"

const bool fitx_debug = cfg_is_on("fitx_debug");
