#include "fitter/fdrgn/retiming/fdrgn_tbff_borrow_windows.h"

#include "fitter/fdrgn/retiming/fdrgn_tbff_optimization.h"
#include "platform/core/internal_error.h"

#include <algorithm>

namespace {

struct NAMED_CORNERS {
    std::vector<std::string_view> names;
    TBFF_PULSE_VALUES values;
};

// The three levels of a PMUX, then those of a LAB's mux.
const NAMED_CORNERS l_named_corners[] = {
    {{"1_slow_900mv_-40c", "1_slow_900mv_0c"},
     {{{{112, 149}, {144, 182}, {160, 197}, {130, 144}, {165, 179}, {181, 195}}}}},
    {{"1_slow_900mv_100c", "1_slow_900mv_110c"},
     {{{{101, 136}, {129, 165}, {144, 180}, {122, 136}, {154, 168}, {170, 184}}}}},
    {{"1_slow_vid1_-40c", "1_slow_vid1_0c", "2_slow_vid2_-40c", "2_slow_vid2_0c", "3_slow_vid3a_-40c",
      "3_slow_vid3a_0c"},
     {{{{110, 145}, {141, 177}, {157, 192}, {128, 141}, {160, 173}, {175, 188}}}}},
    {{"1_slow_vid1_100c", "1_slow_vid1_110c", "2_slow_vid2_100c", "2_slow_vid2_110c", "3_slow_vid3a_100c",
      "3_slow_vid3a_110c"},
     {{{{95, 128}, {122, 155}, {136, 169}, {111, 123}, {138, 150}, {152, 164}}}}},
    {{"2_slow_850mv_-40c", "2_slow_850mv_0c"},
     {{{{138, 179}, {179, 220}, {197, 238}, {161, 175}, {206, 220}, {224, 238}}}}},
    {{"2_slow_850mv_100c", "2_slow_850mv_110c"},
     {{{{114, 153}, {146, 185}, {163, 202}, {142, 157}, {179, 194}, {197, 212}}}}},
    {{"2_slow_900mv_-40c", "2_slow_900mv_0c"},
     {{{{133, 177}, {172, 215}, {190, 234}, {146, 160}, {185, 200}, {202, 217}}}}},
    {{"2_slow_900mv_100c", "2_slow_900mv_110c"},
     {{{{118, 159}, {152, 193}, {169, 210}, {136, 150}, {171, 186}, {188, 203}}}}},
    {{"3_slow_850mv_-40c", "3_slow_850mv_0c"},
     {{{{162, 209}, {210, 257}, {230, 278}, {195, 211}, {251, 267}, {271, 287}}}}},
    {{"3_slow_850mv_100c", "3_slow_850mv_110c"},
     {{{{128, 170}, {164, 207}, {182, 225}, {162, 179}, {206, 222}, {225, 242}}}}},
    {{"3_slow_900mv_-40c", "3_slow_900mv_0c"},
     {{{{147, 196}, {191, 240}, {211, 259}, {155, 171}, {197, 213}, {215, 231}}}}},
    {{"3_slow_900mv_100c", "3_slow_900mv_110c"},
     {{{{131, 175}, {168, 213}, {187, 231}, {144, 159}, {181, 197}, {199, 215}}}}},
};

// The fastest silicon is known by its temperature alone.
constexpr int COLD_UP_TO = 0;
constexpr int HOT_FROM = 100;
constexpr TBFF_PULSE_VALUES FASTEST_COLD{{{{75, 98}, {96, 119}, {107, 130}, {86, 94}, {107, 116}, {118, 126}}}};
constexpr TBFF_PULSE_VALUES FASTEST_HOT{{{{67, 92}, {86, 111}, {96, 121}, {78, 88}, {97, 106}, {107, 117}}}};

const TBFF_PULSE_VALUES& base_values_of(const FDI_TIMING_MODEL& model)
{
    for (const NAMED_CORNERS& row : l_named_corners)
        if (std::ranges::find(row.names, model.name) != row.names.end())
            return row.values;
    const bool is_fastest = model.speed == FDI_TIMING_MODEL::FASTEST_SPEED;
    if (is_fastest && model.temperature <= COLD_UP_TO)
        return FASTEST_COLD;
    if (is_fastest && model.temperature >= HOT_FROM)
        return FASTEST_HOT;
    MSG_FATAL("Unexpected corner when computing optimal borrow values");
}

} // namespace

// Both ends are rounded to the safe side.
TBFF_PULSE_VALUES build_pulse_values(const FDI_TIMING_MODEL& model)
{
    constexpr int WHOLE = 100;
    const TBFF_SETTINGS& settings = TBFF_SETTINGS::s_current;
    TBFF_PULSE_VALUES values = base_values_of(model);
    for (TBFF_BORROW_WINDOW& window : values.windows) {
        window.min = (WHOLE - settings.guardband_percentage_min) * window.min / WHOLE;
        window.max = ((WHOLE + settings.guardband_percentage_max) * window.max + WHOLE - 1) / WHOLE;
    }
    return values;
}
