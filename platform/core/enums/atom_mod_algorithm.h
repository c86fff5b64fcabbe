#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(ATOM_MOD_ALGORITHM, int32_t,
           DSP_MERGE = 4, // modification utility of the DSP merge
           RETIMING = 7,  // atom modifications made by the retiming engine
           GENERAL = 9,   // clean-up edits of the fitter itself
);
