#include "platform/device/fdi_delay.h"

#include <fmt/format.h>

std::string FDI_DELAY::to_string() const
{
    const FDI_DELAY scaled = *this * PICOSECONDS_PER_SECOND;
    return fmt::format("{:g} {:g} {:g} {:g}", scaled.max_rise, scaled.max_fall, scaled.min_rise, scaled.min_fall);
}
