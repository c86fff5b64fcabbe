#pragma once

#include "platform/core/geometry.h"
#include "platform/core/picoseconds.h"

#include <array>
#include <string_view>

class DYGR_ROUTE_ELEMENT;

/// The operating conditions under which a design is timed. Every design is timed under all of them.
enum class TDB_CORNER : uint8_t { SLOW_HOT, SLOW_COLD, FAST_HOT, FAST_COLD };

constexpr std::array TDB_CORNERS{TDB_CORNER::SLOW_HOT, TDB_CORNER::SLOW_COLD, TDB_CORNER::FAST_HOT,
                                 TDB_CORNER::FAST_COLD};
constexpr size_t index_of(TDB_CORNER corner)
{
    return static_cast<size_t>(corner);
}

template <class VALUE>
using PER_CORNER = std::array<VALUE, TDB_CORNERS.size()>;

/// The delays of one corner. All delays of the device are stated at the slow hot corner and scaled from there, wires
/// and cells each by a factor of their own. Within a corner a delay is one number: minimum and maximum are equal.
class FDI_TIMING_MODEL {
public:
    /// The speed of the hold-only corners. That of the others is their speed grade.
    static constexpr int FASTEST_SPEED = 47;

    static const FDI_TIMING_MODEL& get_timing_model(TDB_CORNER corner);

    TDB_CORNER corner;
    std::string_view name;
    bool is_hold_only;
    int wire_permille;
    int cell_permille;
    int speed;
    int temperature; ///< In degrees Celsius.

    PICOSECONDS scale_wire(PICOSECONDS slow_hot) const { return (slow_hot * wire_permille + 500) / 1000; }
    PICOSECONDS scale_cell(PICOSECONDS slow_hot) const { return (slow_hot * cell_permille + 500) / 1000; }
};

/// The slow hot delay of an element that drives `children` records of a routing tree. A route's delay is the sum over
/// its elements, scaled to the corner as a whole.
PICOSECONDS fdi_element_delay(const DYGR_ROUTE_ELEMENT& element, int children);

/// What a good route between two tiles usually takes at the slow hot corner, pin to pin.
PICOSECONDS fdi_estimate_delay(XY from, XY to);
