#pragma once

#include "platform/core/enums/atom_type.h"
#include "platform/core/enums/input_port.h"
#include "platform/core/enums/output_port.h"
#include "platform/core/picoseconds.h"

/// A connection, by the kinds of its two ends.
struct CSU_IC_TIMING_ELEMENT {
    ATOM_TYPE source;
    OUTPUT_PORT source_port;
    ATOM_TYPE destination;
    INPUT_PORT destination_port;
};

/// What connections usually take once they are placed and routed. The wires are the same in every family.
class CSU_TABLE_TIMING_MODEL {
public:
    static PICOSECONDS get_ic_delay(const CSU_IC_TIMING_ELEMENT& element);
};
