#pragma once

#include "platform/core/enums/device_element.h"
#include "platform/core/picoseconds.h"

/// The electrical side of a kind of routing element, at the slow hot corner.
struct ELEMENT_TRAITS {
    static constexpr int UNLIMITED = 255;

    PICOSECONDS base_delay = 0;
    PICOSECONDS delay_per_tile = 0; ///< Of a wire's length, or of the distance that a clock element bridges.
    PICOSECONDS load_delay = 0;
    int fanout_limit = UNLIMITED;
    bool is_clock_network = false;
};

constexpr ELEMENT_TRAITS dev_element_traits(DEVICE_ELEMENT kind)
{
    using enum DEVICE_ELEMENT;
    constexpr auto clock = [](PICOSECONDS base_delay, PICOSECONDS delay_per_tile) {
        return ELEMENT_TRAITS{base_delay, delay_per_tile, 0, ELEMENT_TRAITS::UNLIMITED, true};
    };
    switch (kind) {
    case H1:
    case V1: return {30, 15, 3, 8};
    case H4:
    case V4: return {30, 15, 4, 12};
    case H12: return {60, 8, 6, 12};
    case V8: return {60, 9, 6, 12};
    case LAB_LINE: return {50, 0, 3, 16};
    case LAB_RE: return {45, 0, 1, 24};
    case LAB_DELAY: return {35, 0, 1, 2};
    case BLOCK_INPUT_HIPI: return {45, 0, 1, 1};
    case BLOCK_OUTPUT_HIPI: return {30, 0, 2};
    case BLOCK_OUTPUT_PIN: return {0, 0, 2};
    case GLOBAL_CLOCK_ROOT: return clock(60, 0);
    case SCLKMUX_RE: return clock(20, 3);
    case CLOCK_SECTOR_MUX: return clock(30, 0);
    case ROW_CLOCK:
    case SPINE_TAP: return clock(20, 3);
    case PMUX: return clock(45, 0); // As a LAB's clock mux, so that both kinds of register see one edge.
    case HIPI_CLOCK_PIN:
    case CLK_PULSE_INPUT:
    case CLK_PULSE_OUTPUT: return clock(0, 0);
    default: return {};
    }
}
