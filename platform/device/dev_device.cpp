#include "platform/device/dev_device.h"

#include "platform/core/text.h"
#include "platform/device/generator/dev_builder.h"

#include <fmt/format.h>

namespace {

constexpr int DEVICE_NUMBER = 686;
constexpr int DSP_EXTRA_INPUT_STAGES = 1;

std::unique_ptr<DEV_DEVICE> l_current_device;

/// Takes a last field such as "N12" off the text.
std::optional<int> take_field(std::string_view& text, char letter)
{
    const size_t separator = text.rfind('_');
    const std::string_view field = separator == std::string_view::npos ? text : text.substr(separator + 1);
    if (field.size() < 2 || field[0] != letter || field[1] < '0' || field[1] > '9')
        return std::nullopt;
    const std::optional<int> number = gen_parse_number<int>(field.substr(1));
    if (number)
        text = text.substr(0, separator == std::string_view::npos ? 0 : separator);
    return number;
}

bool find_trait(const DEV_PARAMETERS& parameters, TRAIT_KIND kind, int number, bool usual)
{
    const auto found = parameters.traits.find({kind, number});
    return found == parameters.traits.end() ? usual : found->second;
}

} // namespace

std::optional<DEV_LOCATION> DEV_LOCATION::parse(std::string_view text)
{
    const std::string upper = gen_toupper(text);
    std::string_view rest = upper;
    DEV_LOCATION location;
    location.index = take_field(rest, 'I');
    location.z = take_field(rest, 'N');
    const std::optional<int> y = take_field(rest, 'Y');
    const std::optional<int> x = take_field(rest, 'X');
    const std::optional<DEVICE_ELEMENT> kind =
        rest.empty() ? DEVICE_ELEMENT::NONE : enum_from_name<DEVICE_ELEMENT>(rest);
    if (!x || !y || !kind || (location.index && !location.z))
        return std::nullopt;
    location.kind = *kind;
    location.tile = {*x, *y};
    return location;
}

DEV_DEVICE::DEV_DEVICE(const DEV_PARAMETERS& parameters) : m_parameters(parameters)
{
    dev_check_parameters(parameters);
    DEV_BUILDER(*this).build();
}

DEV_DEVICE::~DEV_DEVICE() = default;

int DEV_DEVICE::get_device_enum() const
{
    return DEVICE_NUMBER;
}

bool DEV_DEVICE::has_trait(FAMILY_TRAIT trait) const
{
    const bool usual = trait == FAMILY_TRAIT::HAS_LUTRAM || trait == FAMILY_TRAIT::PRE_FITTER_FPP ||
                       (trait == FAMILY_TRAIT::LUTRAM_DATA_IN_HIPI && get_family_enum() == FAMILY::KR);
    return find_trait(m_parameters, TRAIT_KIND::FAMILY, enum_number(trait), usual);
}

bool DEV_DEVICE::has_trait(PART_TRAIT trait) const
{
    const bool usual = trait == PART_TRAIT::THREE_PULSE_WIDTHS && get_family_enum() == FAMILY::KR;
    return find_trait(m_parameters, TRAIT_KIND::PART, enum_number(trait), usual);
}

bool DEV_DEVICE::has_trait(DEVICE_TRAIT trait) const
{
    const bool usual =
        trait == DEVICE_TRAIT::AUTO_DELAY_CHAINS ||
        (trait == DEVICE_TRAIT::LUTRAM_DATA_REGISTER_IN_FABRIC && has_trait(FAMILY_TRAIT::LUTRAM_DATA_IN_HIPI));
    return find_trait(m_parameters, TRAIT_KIND::DEVICE, enum_number(trait), usual);
}

std::optional<int> DEV_DEVICE::get_int_data(DEVICE_ELEMENT kind, ELEMENT_INT_DATA item) const
{
    switch (item) {
    case ELEMENT_INT_DATA::AVAILABLE_COUNT:
    case ELEMENT_INT_DATA::FALLBACK_COUNT: {
        const size_t count =
            m_place_info.get_locations(kind == DEVICE_ELEMENT::VIRTUAL_DSP ? DEVICE_ELEMENT::DSP : kind).size();
        return count > 0 ? std::optional(static_cast<int>(count)) : std::nullopt;
    }
    case ELEMENT_INT_DATA::FANOUT_LIMIT: {
        const int limit = dev_element_traits(kind).fanout_limit;
        return limit != ELEMENT_TRAITS::UNLIMITED ? std::optional(limit) : std::nullopt;
    }
    case ELEMENT_INT_DATA::ADDRESS_REGISTER_ROW: return std::nullopt; // Nothing interrupts a generated column.
    case ELEMENT_INT_DATA::DSP_EXTRA_INPUT_STAGES:
        return kind == DEVICE_ELEMENT::DSP ? std::optional(DSP_EXTRA_INPUT_STAGES) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<XY> DEV_DEVICE::get_xy(GID gid) const
{
    if (m_route_info.contains(gid))
        return m_route_info.get_element(gid).get_xy();
    const DYGR_PLACE_BLOCK* block = m_place_info.get_block(gid);
    return block ? std::optional(block->get_xy()) : std::nullopt;
}

DEVICE_ELEMENT DEV_DEVICE::get_element_enum(GID gid) const
{
    if (m_route_info.contains(gid))
        return m_route_info.get_dev_element_from_gid(gid);
    const DYGR_PLACE_BLOCK* block = m_place_info.get_block(gid);
    return block ? block->kind : DEVICE_ELEMENT::NONE;
}

std::string DEV_DEVICE::get_location_name(GID gid) const
{
    const DYGR_PLACE_BLOCK* block = m_place_info.get_block(gid);
    if (!block)
        return m_route_info.get_name(gid);
    const std::string name = fmt::format("{}_X{}_Y{}", enum_name(block->kind), block->x, block->y);
    return block->is_top_level() ? name : fmt::format("{}_N{}", name, block->z);
}

GID DEV_DEVICE::get_gid(const DEV_LOCATION& location) const
{
    const auto [x, y] = location.tile;
    if (location.index)
        return m_route_info.get_gid(location.kind, x, y, location.z.value_or(0), *location.index);

    // A sub-location may be named by its own kind or by that of its block.
    const GID top = m_place_info.get_top_level_gid(location.tile);
    const bool names_block = location.kind == DEVICE_ELEMENT::NONE || location.kind == get_element_enum(top);
    if (location.z)
        return m_place_info.get_gid(names_block ? DEVICE_ELEMENT::NONE : location.kind, x, y, *location.z);
    return names_block ? top : GID::NONE;
}

const DEV_DEVICE* DMGR_UTILITY::get_current_device()
{
    return l_current_device.get();
}

const DEV_DEVICE& DMGR_UTILITY::create_device(const DEV_PARAMETERS& parameters)
{
    if (!l_current_device || l_current_device->get_parameters() != parameters) {
        // Bad parameters leave the current device alone; good ones never hold two in memory.
        dev_check_parameters(parameters);
        release_device();
        l_current_device = std::make_unique<DEV_DEVICE>(parameters);
    }
    return *l_current_device;
}

void DMGR_UTILITY::release_device()
{
    l_current_device.reset();
}
