#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(PROJECT_OPTION, int32_t,
           ENABLE_DESIGN_RULE_CHECK = 185,      // boolean: run design rule checks
           FAMILY = 380,                        // device family assignment of the project
           CHECK_RAW_IOPLL = 621,               // boolean; turns the raw IOPLL check on
           ENABLE_FORMAL_VERIFICATION = 632,    // boolean: formal-verification flow wanted
           POST_ROUTE_PHYSICAL_SYNTHESIS = 693, // boolean, read only when 694 is on
           PHYSICAL_SYNTHESIS = 694,            // boolean master switch, applies per family
           OPTIMIZE_HOLD_TIMING = 811,          // enumerated hold optimization
           DSP_MERGE_MODE = 828,                // enumerated, absent or 3 allows the MAC merge
           FORCE_TESSEL_REGISTER_FOR_PERIPHERY_CORE_TRANSFER =
               847,                           // per instance: fabric register on a periphery-to-core transfer
           TESSEL_REGISTER_DELAY_CHAIN = 848, // per instance: delay chain of a core-to-periphery register
           FORCE_TESSEL_REGISTER_FOR_CORE_PERIPHERY_TRANSFER =
               849,                              // per instance: fabric register on a core-to-periphery transfer
           INPUT_DELAY_CHAIN = 1151,             // assignment whose range bounds the three input delay chains
           OUTPUT_DELAY_CHAIN = 1152,            // assignment whose range bounds the output delay chain
           OE_DELAY_CHAIN = 1153,                // assignment whose range bounds the output-enable delay chain
           PREFIT_RESYNTHESIS = 1181,            // boolean per family, gates resynthesis and the LUTROM fix-up
           ENABLE_INTERMEDIATE_SNAPSHOTS = 1185, // boolean; commit intermediate snapshots
           LCELL_AS_VIO = 1187,                  // per instance; logic cell becomes a virtual I/O
           REGISTER_LOCATION_TYPE = 1208,        // per instance: where a register is implemented
           FABRIC_REGISTER_LOCATION = 1210,      // per-instance location text of a fabric register
           FAST_FORWARD_ANALYSIS = 1211,         // boolean; retimer fast-forward analysis
           REGISTER_BYPASS = 1229,               // boolean per-instance option copied to parameter 5
           SLK_FILE = 1544,                      // tap file name
           FAST_PRESERVE = 1816,                 // text, per instance or global; AUTO requests Fast Preservation
           PARTITION = 5000,                     // per instance: default, debug, imported or reconfigurable
           LOCATION = 5001,                      // per instance: a location text
           REGION = 5002,                        // per instance: the boxes that it must stay in
);
