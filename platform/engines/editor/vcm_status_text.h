#pragma once

#include "platform/core/enums/vcm_status.h"

/// How an implementation ended, in the words of messages and debug lines.
const char* vcm_status_text(VCM_IMPLEMENT_STATUS status);
