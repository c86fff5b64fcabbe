#include "platform/device/fdi_timing_model.h"

#include "platform/device/dygr_route_info.h"

namespace {

// Cold silicon has faster metal but, at this voltage, slightly slower gates.
constexpr PER_CORNER<FDI_TIMING_MODEL> MODELS{{
    {TDB_CORNER::SLOW_HOT, "1_slow_900mv_100c", false, 1000, 1000, 1, 100},
    {TDB_CORNER::SLOW_COLD, "1_slow_900mv_0c", false, 940, 1030, 1, 0},
    {TDB_CORNER::FAST_HOT, "MIN_fast_900mv_100c", true, 630, 600, FDI_TIMING_MODEL::FASTEST_SPEED, 100},
    {TDB_CORNER::FAST_COLD, "MIN_fast_900mv_0c", true, 570, 580, FDI_TIMING_MODEL::FASTEST_SPEED, 0},
}};

} // namespace

const FDI_TIMING_MODEL& FDI_TIMING_MODEL::get_timing_model(TDB_CORNER corner)
{
    return MODELS[index_of(corner)];
}

PICOSECONDS fdi_element_delay(const DYGR_ROUTE_ELEMENT& element, int children)
{
    return element.get_base_delay() + children * element.get_load_delay();
}

PICOSECONDS fdi_estimate_delay(XY from, XY to)
{
    // Between the fastest route from a LAB to the LUT inputs around it, and what a connection with slack to spare gets.
    constexpr PICOSECONDS FEEDBACK = 80;
    constexpr PICOSECONDS BLOCK_ENTRY = 150;
    constexpr PICOSECONDS PER_AXIS = 55;
    constexpr PICOSECONDS PER_TILE = 15;

    if (from == to)
        return FEEDBACK;
    const int axes = (from.x != to.x ? 1 : 0) + (from.y != to.y ? 1 : 0);
    return BLOCK_ENTRY + axes * PER_AXIS + manhattan_distance(from, to) * PER_TILE;
}
