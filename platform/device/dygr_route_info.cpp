#include "platform/device/dygr_route_info.h"

#include "platform/device/dev_device.h"
#include "platform/device/generator/route_index.h"
#include "platform/device/lab_layout.h"

#include <fmt/format.h>

namespace {

using enum DEVICE_ELEMENT;

bool is_output_pin(const DYGR_ROUTE_ELEMENT& element)
{
    return element.get_element_enum() == BLOCK_OUTPUT_PIN || element.get_element_enum() == CLK_PULSE_OUTPUT;
}

bool is_pin(const DYGR_ROUTE_ELEMENT& element)
{
    return is_output_pin(element) || element.get_element_enum() == BLOCK_INPUT_PIN ||
           element.get_element_enum() == CLK_PULSE_INPUT;
}

BLOCK_PIN pin_of(const DYGR_ROUTE_ELEMENT& element)
{
    return static_cast<BLOCK_PIN>(element.get_z());
}

std::string pin_name(BLOCK_PIN pin, int number)
{
    static constexpr std::array<std::string_view, ALE_PINS> ALE_PIN_NAMES{"a", "b", "c0", "d0", "e", "c1", "d1", "f"};
    static constexpr std::array<std::string_view, TILE_TEMPLATE::PIN_KINDS> PIN_NAMES{
        "leim", "combout", "regdata", "labout", "clk",     "ena",    "sclr",
        "aclr", "cin",     "cout",    "datain", "dataout", "linkin", "linkout"};

    const std::string_view name = PIN_NAMES[static_cast<size_t>(pin)];
    if (pin == BLOCK_PIN::LUT_INPUT)
        return fmt::format("{}{}[{}]", name, ALE_PIN_NAMES[static_cast<size_t>(number % ALE_PINS)], number / ALE_PINS);
    if (pin == BLOCK_PIN::REGISTER_OUTPUT) {
        // The registers of the top five and of the bottom five elements are each counted from 0.
        constexpr int GROUP_PLACES = LAB_LOGIC_PLACES / 2;
        const int z = number % GROUP_PLACES;
        return fmt::format("{}{}[{}]", name, number < GROUP_PLACES ? 't' : 'b', z - lab_half_of(z) - 1);
    }
    return fmt::format("{}[{}]", name, number);
}

} // namespace

DYGR_ROUTE_INFO::DYGR_ROUTE_INFO() : m_index(std::make_unique<INDEX>()) {}
DYGR_ROUTE_INFO::~DYGR_ROUTE_INFO() = default;

GRAPH_TYPE DYGR_ROUTE_INFO::get_top_level_graph_from_edge(GID from, GID to) const
{
    if (!contains(to))
        return GRAPH_TYPE::FULL;
    const std::span<const GID> sources = fanin_gids(to);
    if (std::find(sources.begin(), sources.end(), from) == sources.end())
        return GRAPH_TYPE::FULL;

    const DYGR_ROUTE_ELEMENT& source = get_element(from);
    const DYGR_ROUTE_ELEMENT& target = get_element(to);
    const bool from_clock_mux = source.get_element_enum() == LAB_RE && pin_of(source) == BLOCK_PIN::CLOCK;
    if (source.is_clock_network() || from_clock_mux || target.get_element_enum() == SCLKMUX_RE)
        return GRAPH_TYPE::CLOCK_NETWORK;
    return is_pin(source) && is_pin(target) ? GRAPH_TYPE::DEDICATED : GRAPH_TYPE::GENERAL_FABRIC;
}

GID DYGR_ROUTE_INFO::get_gid(DEVICE_ELEMENT kind, int x, int y, int z, int index) const
{
    if (!m_index->place_info->contains({x, y}))
        return GID::NONE;
    const INDEX::TILE& tile = m_index->tile_at({x, y});
    for (uint32_t n = tile.begin; n < tile.end; ++n) {
        const DYGR_ROUTE_ELEMENT& element = m_elements[n];
        if (element.get_index() == index && element.get_element_enum() == kind && element.get_z() == z)
            return routing_gid(n);
    }
    return GID::NONE;
}

GID DYGR_ROUTE_INFO::get_gid(std::string_view name) const
{
    const std::optional<DEV_LOCATION> location = DEV_LOCATION::parse(name);
    if (!location || !location->z || !location->index)
        return GID::NONE;
    return get_gid(location->kind, location->tile.x, location->tile.y, *location->z, *location->index);
}

std::string DYGR_ROUTE_INFO::get_name(GID gid) const
{
    if (!contains(gid))
        return {};
    const DYGR_ROUTE_ELEMENT& element = get_element(gid);
    return fmt::format("{}_X{}_Y{}_N{}_I{}", enum_name(element.get_element_enum()), element.get_x(), element.get_y(),
                       element.get_z(), element.get_index());
}

std::vector<GID> DYGR_ROUTE_INFO::gids_at(XY tile) const
{
    std::vector<GID> gids;
    if (m_index->place_info->contains(tile))
        for (uint32_t n = m_index->tile_at(tile).begin; n < m_index->tile_at(tile).end; ++n)
            gids.push_back(routing_gid(n));
    return gids;
}

GID DYGR_ROUTE_INFO::get_block_pin(GID block, BLOCK_PIN pin, int number) const
{
    const DYGR_PLACE_BLOCK* found = m_index->place_info->get_block(block);
    if (!found)
        return GID::NONE;
    const INDEX::TILE& tile = m_index->tile_at(found->get_xy());
    const std::vector<int>& pins = tile.pattern->pins[static_cast<size_t>(pin)];
    const auto n = static_cast<size_t>(number);
    return n < pins.size() && pins[n] != TILE_TEMPLATE::NO_ELEMENT ? tile.gid_of(pins[n]) : GID::NONE;
}

std::vector<GID> DYGR_ROUTE_INFO::get_block_pins(GID block) const
{
    const DYGR_PLACE_BLOCK* found = m_index->place_info->get_block(block);
    std::vector<GID> pins = found ? gids_at(found->get_xy()) : std::vector<GID>();
    std::erase_if(pins, [this](GID gid) { return !is_pin(get_element(gid)); });
    return pins;
}

std::optional<DYGR_BLOCK_PORT> DYGR_ROUTE_INFO::decode_block_port(GID gid) const
{
    if (!contains(gid) || !is_pin(get_element(gid)))
        return std::nullopt;
    const DYGR_ROUTE_ELEMENT& element = get_element(gid);
    return DYGR_BLOCK_PORT{m_index->place_info->get_top_level_gid(element.get_xy()), pin_of(element),
                           element.get_index(), is_output_pin(element), pin_name(pin_of(element), element.get_index())};
}

std::optional<DYGR_BLOCK_PORT> DYGR_ROUTE_INFO::decode_port_name(GID gid) const
{
    if (!contains(gid))
        return std::nullopt;
    const bool is_mux = is_lab_input_mux(gid) || get_dev_element_from_gid(gid) == BLOCK_INPUT_HIPI;
    return decode_block_port(is_mux && fanout_gids(gid).size() == 1 ? fanout_gids(gid).front() : gid);
}

GID DYGR_ROUTE_INFO::get_blc_place_block_gid(GID gid) const
{
    if (!contains(gid))
        return GID::NONE;
    const DYGR_ROUTE_ELEMENT& element = get_element(gid);
    const INDEX::TILE& tile = m_index->tile_at(element.get_xy());
    const int place =
        is_pin(element) ? tile.pattern->elements[index_of(gid) - tile.begin].place : TILE_ELEMENT::WHOLE_BLOCK;
    if (place == TILE_ELEMENT::WHOLE_BLOCK)
        return m_index->place_info->get_top_level_gid(element.get_xy());
    return m_index->place_info->get_gid(NONE, element.get_x(), element.get_y(), place);
}

GID DYGR_ROUTE_INFO::get_hipi_clock_pin(GID site) const
{
    return contains(site) && get_element(site).is_hipi_site() ? routing_gid(index_of(site) + 1) : GID::NONE;
}

std::span<const GID> DYGR_ROUTE_INFO::get_global_clock_roots() const
{
    return m_index->roots;
}

bool DYGR_ROUTE_INFO::is_pulse_side_mux(GID gid) const
{
    return get_dev_element_from_gid(gid) == SCLKMUX_RE && get_element(gid).get_z() != SECTOR_INPUT_MUX_Z;
}
