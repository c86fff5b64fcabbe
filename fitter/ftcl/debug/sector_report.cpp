#include "fitter/ftcl/debug/sector_report.h"

#include "fitter/ftcl/debug/command_frame.h"
#include "fitter/ftcl/debug/descriptions.h"

#include <algorithm>

namespace {

/// Far enough from the I/O ring to show the core's columns.
constexpr int SAMPLE_ROW = 3;

const DYGR_PLACE_BLOCK* top_level_block(const DYGR_PLACE_INFO& places, XY tile)
{
    return places.get_block(places.get_top_level_gid(tile));
}

// The zipper is the column that no sector covers and that lies nearest the middle.
void report_zipper(int columns, std::span<const BBOX> sectors)
{
    const auto centrality = [columns](int x) { return std::min(x, columns - x); };
    std::string coverage;
    int zipper = -1;
    for (int x = 0; x < columns; ++x) {
        const bool is_covered =
            std::ranges::any_of(sectors, [x](const BBOX& sector) { return sector.x_min <= x && x <= sector.x_max; });
        coverage += is_covered ? "1," : "0,";
        if (!is_covered && centrality(x) > centrality(zipper))
            zipper = x;
    }
    ftcl_write_line(coverage);
    ftcl_print("Sniffed Zipper at {}", zipper);
}

std::vector<int> count_labs_by_row(const DYGR_PLACE_INFO& places)
{
    std::vector<int> counts(static_cast<size_t>(places.get_height()));
    for (const GID lab : places.get_locations(DEVICE_ELEMENT::LAB))
        ++counts[static_cast<size_t>(places.get_block(lab)->y)];
    return counts;
}

/// The middle of the first longest run of rows that have `count` LABs.
size_t middle_of_longest_run(const std::vector<int>& counts, int count)
{
    size_t middle = 0;
    size_t longest = 0;
    size_t length = 0;
    for (size_t row = 0; row < counts.size(); ++row) {
        length = counts[row] == count ? length + 1 : 0;
        if (length > longest) {
            longest = length;
            middle = row - length / 2;
        }
    }
    return middle;
}

void report_lab_row(const DYGR_PLACE_INFO& places, std::span<const BBOX> sectors)
{
    const std::vector<int> counts = count_labs_by_row(places);
    const int most = *std::max_element(counts.begin(), counts.end());
    for (const BBOX& sector : sectors) {
        const int row = std::clamp(sector.y_min + (sector.y_max - sector.y_min + 1) / 2, 0, places.get_height() - 1);
        if (counts[static_cast<size_t>(row)] == most)
            return ftcl_print("Sniffed maximal LAB row at {} with {} LABs", row, most);
    }
    ftcl_print("Sniffed (#2) maximal LAB row at {} with {} LABs", middle_of_longest_run(counts, most), most);
}

} // namespace

void ftcl_report_sectors(const DYGR_PLACE_INFO& places, std::span<const BBOX> sectors)
{
    size_t number = 0;
    for (const BBOX& sector : sectors)
        ftcl_print("Region [{}] : ({},{}) -> ({},{})", number++, sector.x_min, sector.y_min, sector.x_max,
                   sector.y_max);
    for (int x = 0; x < places.get_width(); ++x)
        if (const DYGR_PLACE_BLOCK* block = top_level_block(places, {x, SAMPLE_ROW}))
            ftcl_print("{} : {}", x, ftcl_element_name(block->kind));
    report_zipper(places.get_width(), sectors);
    report_lab_row(places, sectors);
}
