#pragma once

#include "platform/core/named_enum.h"
#include "platform/device/fdi_timing_model.h"

NAMED_ENUM(TDC_PULSE_WIDTH_ENUM, int, TDC_PULSE_WIDTH_0 = 0, TDC_PULSE_WIDTH_1 = 1, TDC_PULSE_WIDTH_2 = 2);

/// What makes a register's pulse: a pulse mux in the fabric, or a clock mux of its LAB.
enum class TBFF_PULSE_SOURCE { PMUX, LAB_MUX };

struct TBFF_BORROW_WINDOW {
    PICOSECONDS min; ///< The pulse is surely open for this long.
    PICOSECONDS max; ///< It may stay open for this long.

    bool operator==(const TBFF_BORROW_WINDOW&) const = default;
};

/// The windows of one corner.
struct TBFF_PULSE_VALUES {
    static constexpr size_t LEVELS = 3;
    static constexpr size_t SOURCES = 2;

    const TBFF_BORROW_WINDOW& at(TBFF_PULSE_SOURCE source, TDC_PULSE_WIDTH_ENUM level) const
    {
        return windows[static_cast<size_t>(source) * LEVELS + static_cast<size_t>(level)];
    }

    std::array<TBFF_BORROW_WINDOW, SOURCES * LEVELS> windows;
};

/// The characterized windows with the guardbands applied. A corner that was not characterized is an internal error.
TBFF_PULSE_VALUES build_pulse_values(const FDI_TIMING_MODEL& model);
