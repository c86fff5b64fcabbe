#include "fitter/ftcl/placement/ftcl_eco_locations.h"

#include "fitter/ftcl/eco/ftcl_eco_words.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/internal_error.h"
#include "platform/core/text.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/location_assignments.h"

#include <climits>
#include <sstream>

namespace {

constexpr std::string_view DIGITS = "0123456789";
constexpr std::string_view GID_PREFIX = "GID:";
constexpr int64_t MAX_LISTED_LOCATIONS = int64_t{1} << 24;

std::vector<std::string_view> coordinates_at_start(std::string_view text, std::string_view letters)
{
    std::vector<std::string_view> numbers;
    for (const char letter : letters) {
        const size_t end = std::min(text.find_first_not_of(DIGITS, 1), text.size());
        if (!text.starts_with(letter) || end == 1)
            return {};
        numbers.push_back(text.substr(1, end - 1));
        text.remove_prefix(end);
    }
    return numbers;
}

bool is_coordinate(std::string_view word, char letter)
{
    return word.size() > 1 && word.front() == letter && word.find_first_not_of(DIGITS, 1) == std::string_view::npos;
}

} // namespace

const DEV_DEVICE& ftcl_eco_get_device()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    MSG_ASSERT(device);
    return *device;
}

std::string ftcl_eco_get_location_name(GID gid)
{
    return gid == GID::NONE ? "Unplaced" : ftcl_eco_get_device().get_location_name(gid);
}

std::string ftcl_eco_get_node_location_name(const CDB_ATOM_NODE* node)
{
    return ftcl_eco_get_location_name(node->get_location_index());
}

std::string ftcl_eco_get_tile_name(XY tile)
{
    return stl_sprintf("X%d Y%d", tile.x, tile.y);
}

std::optional<XY> ftcl_eco_get_node_xy(const CDB_ATOM_NODE* node)
{
    return ftcl_eco_get_device().get_xy(node->get_location_index());
}

std::optional<GID> ftcl_eco_parse_gid(std::string_view text)
{
    if (!text.starts_with(GID_PREFIX))
        return std::nullopt;
    const std::optional<uint32_t> number = ftcl_eco_read_uint(text.substr(GID_PREFIX.size()));
    return number ? GID{*number} : GID::NONE;
}

std::optional<GID> ftcl_eco_parse_site_name(std::string_view text)
{
    const std::optional<DEV_LOCATION> location = DEV_LOCATION::parse(text);
    if (!location || !location->z)
        return std::nullopt;
    return ftcl_eco_get_device().get_gid(*location);
}

std::optional<GID> ftcl_eco_parse_location(std::string_view text)
{
    const std::vector<std::string_view> digits = ftcl_eco_find_coordinates(text, "XYN");
    if (digits.empty())
        return ftcl_eco_parse_site_name(text);
    const auto number = [&](size_t n) { return ftcl_eco_read_int(digits[n]).value_or(INT_MAX); };
    return ftcl_eco_get_device().get_place_info().get_gid(DEVICE_ELEMENT::NONE, number(0), number(1), number(2));
}

std::vector<std::string_view> ftcl_eco_find_coordinates(std::string_view text, std::string_view letters)
{
    for (; !text.empty(); text.remove_prefix(1)) {
        if (std::vector<std::string_view> digits = coordinates_at_start(text, letters); !digits.empty())
            return digits;
    }
    return {};
}

std::optional<std::vector<int>> ftcl_eco_read_coordinates(const std::vector<std::string_view>& digits)
{
    std::vector<int> numbers;
    for (const std::string_view word : digits) {
        const std::optional<int> number = ftcl_eco_read_int(word);
        if (!number) {
            ftcl_eco_post_error("ECO: Coordinate %s is out of range.", word);
            return std::nullopt;
        }
        numbers.push_back(*number);
    }
    return numbers;
}

std::string ftcl_eco_parse_xy(const std::string& text)
{
    std::string x;
    std::string y;
    std::string rest;
    std::istringstream(gen_tolower(text)) >> x >> y >> rest;
    return is_coordinate(x, 'x') && is_coordinate(y, 'y') && rest.empty() ? text + " " + text : text;
}

BBOX ftcl_eco_parse_region(std::string_view text)
{
    const std::optional<std::vector<BBOX>> boxes = qhd_parse_region(text);
    if (!boxes || boxes->size() != 1 || boxes->front().x_max == INT_MAX || boxes->front().y_max == INT_MAX)
        return {};
    return boxes->front();
}

BBOX ftcl_eco_get_whole_die_box()
{
    const DYGR_PLACE_INFO& place_info = ftcl_eco_get_device().get_place_info();
    return {0, 0, place_info.get_width(), place_info.get_height()};
}

int64_t ftcl_eco_count_locations(const BBOX& box)
{
    return box.is_valid() ? (int64_t{box.x_max} - box.x_min + 1) * (int64_t{box.y_max} - box.y_min + 1) : 0;
}

BBOX ftcl_eco_limit_search_box(const BBOX& box)
{
    return ftcl_eco_count_locations(box) > MAX_LISTED_LOCATIONS ? box.intersection(ftcl_eco_get_whole_die_box()) : box;
}

std::vector<XY> ftcl_eco_list_locations(const BBOX& box)
{
    std::vector<XY> tiles;
    if (!box.is_valid())
        return tiles;
    // Counted from the corner, since a bound may be the largest int.
    for (int dx = 0; dx <= box.x_max - box.x_min; ++dx)
        for (int dy = 0; dy <= box.y_max - box.y_min; ++dy)
            tiles.push_back({box.x_min + dx, box.y_min + dy});
    return tiles;
}
