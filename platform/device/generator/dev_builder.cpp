#include "platform/device/generator/dev_builder.h"

#include "platform/core/messages.h"
#include "platform/core/user_error.h"
#include "platform/device/block_layout.h"
#include "platform/device/dev_element_tables.h"

#include <fstream>
#include <numeric>
#include <optional>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using ORIGIN = TILE_SOURCE::ORIGIN;

/// On a large die the trunks to the sectors are built faster, so that skew stays near this many tiles' worth.
constexpr int MAX_TRUNK_DISTANCE = 40;
constexpr size_t EXITS_PER_ROOT_AND_DIRECTION = 6;

// A wire's index holds its track and whether it runs towards the origin.
int wire_index(DIRECTION direction, int track)
{
    return 2 * track + (is_decreasing(direction) ? 1 : 0);
}
int track_of(const DYGR_ROUTE_ELEMENT& wire)
{
    return wire.get_index() / 2;
}

size_t count_sources(const TILE_TEMPLATE& pattern)
{
    size_t count = 0;
    for (const TILE_ELEMENT& element : pattern.elements)
        count += element.sources.size();
    for (const std::vector<TILE_SOURCE>& sources : pattern.wire_sources)
        count += sources.size();
    return count;
}

} // namespace

DEV_BUILDER::DEV_BUILDER(DEV_DEVICE& device)
    : m_device(device),
      m_places(device.m_place_info),
      m_graph(device.m_route_info),
      m_index(*m_graph.m_index),
      m_floorplan(device.get_parameters().width, device.get_parameters().height),
      m_channel(device.get_parameters().tracks)
{
}

void DEV_BUILDER::build()
{
    m_device.m_clock_regions = m_floorplan.get_sectors();
    m_places.m_width = m_floorplan.get_width();
    m_places.m_height = m_floorplan.get_height();
    m_index.place_info = &m_places;
    for (size_t type = 0; type < TILE_TYPES; ++type)
        m_index.templates[type] =
            dev_make_tile_template(static_cast<TILE_TYPE>(type), m_device.get_family_enum(), m_channel);

    const std::vector<XY> tiles = m_floorplan.get_tiles();
    reserve();
    for (const XY tile : tiles) {
        add_block(tile, get_template(tile));
        add_tile_elements(tile, get_template(tile));
    }
    list_locations();
    for (const XY tile : tiles)
        find_exits(tile);
    for (const XY tile : tiles)
        connect_tile(tile);
    std::vector<GID>().swap(m_exits);
    mirror_fanin();
}

const TILE_TEMPLATE& DEV_BUILDER::get_template(XY tile) const
{
    return m_index.templates[static_cast<size_t>(m_floorplan.get_type(tile))];
}

size_t DEV_BUILDER::get_wire_slot(XY mux_tile, DIRECTION direction, int track) const
{
    return m_places.get_tile_number(mux_tile) * m_channel.get_wire_count() +
           m_channel.get_wire_number(direction, track);
}

size_t DEV_BUILDER::get_exit_slot(XY tile, int exit) const
{
    return m_places.get_tile_number(tile) * m_channel.get_exits().size() + static_cast<size_t>(exit);
}

// Growing the big arrays step by step would briefly need twice their memory. What is reserved in excess is never
// touched, and so costs nothing.
void DEV_BUILDER::reserve()
{
    const std::vector<XY> tiles = m_floorplan.get_tiles();
    const size_t shared_elements = 2 * (m_channel.get_wire_count() + GLOBAL_NETWORKS);
    size_t elements = 0;
    size_t edges = 0;
    for (const XY tile : tiles) {
        elements += get_template(tile).elements.size() + shared_elements;
        edges += count_sources(get_template(tile)) + shared_elements;
    }
    announce(elements, edges);
    m_graph.m_elements.reserve(elements);
    m_graph.m_fanin.offsets.reserve(elements + 1);
    m_graph.m_fanin.gids.reserve(edges);
    m_graph.m_fanin.offsets.push_back(0);
    m_wires.assign(tiles.size() * m_channel.get_wire_count(), GID::NONE);
    m_exits.reserve(tiles.size() * m_channel.get_exits().size());
    m_first_row_clock.resize(tiles.size());
}

namespace {

/// What the process holds already with what the threads of a fit will reserve, and what it may hold at most: none if
/// unlimited. A fit runs on a thread for each processor that it may use; each reserves its stack, and the threads
/// reserve heaps of 64 MiB as they need them, at least one. Counting fewer heaps than they may take keeps from refusing
/// a device that would fit.
std::pair<size_t, std::optional<size_t>> address_space()
{
    constexpr size_t THREAD_HEAP_BYTES = size_t{64} << 20;
    size_t pages = 0;
    if (std::ifstream statm("/proc/self/statm"); !(statm >> pages))
        pages = 0;
    cpu_set_t processors;
    const auto threads =
        sched_getaffinity(0, sizeof(processors), &processors) == 0 ? static_cast<size_t>(CPU_COUNT(&processors)) : 1;
    rlimit stack{};
    const size_t stack_bytes =
        getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY ? stack.rlim_cur : 0;
    rlimit limit{};
    const bool is_limited = getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    return {pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) + THREAD_HEAP_BYTES + threads * stack_bytes,
            is_limited ? std::optional(static_cast<size_t>(limit.rlim_cur)) : std::nullopt};
}

} // namespace

// A large device takes seconds and gigabytes to build, which the user should not wait through without a word. One
// that takes a moment goes without a line. A device that the address-space limit cannot hold is refused before it is
// built, where otherwise the fit would fail for want of memory far into its work.
void DEV_BUILDER::announce(size_t elements, size_t edges) const
{
    constexpr double MEBIBYTE = 1024.0 * 1024.0;
    constexpr double LEAST_ANNOUNCED_MEBIBYTES = 128;
    const size_t bytes =
        elements * sizeof(DYGR_ROUTE_ELEMENT) + 2 * (elements + 1) * sizeof(uint32_t) + 2 * edges * sizeof(GID);
    const auto [held, limit] = address_space();
    const size_t needed = held + bytes + elements * dev_table_bytes_per_element();
    const DEV_PARAMETERS& parameters = m_device.get_parameters();
    if (limit && needed > *limit)
        throw USER_MEMORY_ERROR(
            "Out of memory for a device of {}x{} tiles and {} tracks: it needs about {:.0f} MiB of address "
            "space, more than the limit of {:.0f} MiB (ulimit -v); choose a smaller --size, or raise the "
            "limit",
            parameters.width, parameters.height, parameters.tracks, static_cast<double>(needed) / MEBIBYTE,
            static_cast<double>(*limit) / MEBIBYTE);
    if (static_cast<double>(bytes) / MEBIBYTE < LEAST_ANNOUNCED_MEBIBYTES)
        return;
    msg_info("Building a device of {}x{} tiles and {} tracks, about {:.0f} MiB, and {:.0f} MiB of address space in "
             "all",
             parameters.width, parameters.height, parameters.tracks, static_cast<double>(bytes) / MEBIBYTE,
             static_cast<double>(needed) / MEBIBYTE);
}

// Blocks

void DEV_BUILDER::add_block(XY tile, const TILE_TEMPLATE& pattern)
{
    const auto x = static_cast<int16_t>(tile.x);
    const auto y = static_cast<int16_t>(tile.y);
    const GID parent = block_gid(m_places.m_blocks.size());
    m_places.m_top_level_by_tile.push_back(parent);
    m_places.m_blocks.push_back(
        {pattern.kind, pattern.implementation, x, y, 0, static_cast<int16_t>(pattern.places.size()), GID::NONE});
    int16_t z = 0;
    for (const DEVICE_ELEMENT kind : pattern.places)
        m_places.m_blocks.push_back({kind, pattern.implementation, x, y, z++, 0, parent});
}

void DEV_BUILDER::list_locations()
{
    std::map<DEVICE_ELEMENT, std::vector<GID>> locations;
    for (size_t index = 0; index < m_places.size(); ++index) {
        const GID gid = block_gid(index);
        locations[m_places.m_blocks[index].kind].push_back(gid);
        if (m_places.can_hold(gid, DEVICE_ELEMENT::MLAB_CELL))
            locations[DEVICE_ELEMENT::MLAB_CELL].push_back(gid);
    }
    for (auto& [kind, gids] : locations)
        m_places.m_locations_by_kind.emplace_back(kind, std::move(gids));
}

// Elements

void DEV_BUILDER::add_tile_elements(XY tile, const TILE_TEMPLATE& pattern)
{
    const auto begin = static_cast<uint32_t>(m_graph.size());
    for (const TILE_ELEMENT& element : pattern.elements)
        add_element(tile, element);
    for (const DIRECTION direction : WIRE_DIRECTIONS)
        for (int track = 0; track < m_channel.get_tracks(); ++track)
            add_wires(tile, direction, track);

    if (tile.x == m_floorplan.get_clock_tile(tile).x) {
        const BBOX sector = m_floorplan.get_sector(tile);
        for (int x = sector.x_min; x <= sector.x_max; ++x)
            m_first_row_clock[m_places.get_tile_number({x, tile.y})] = static_cast<uint32_t>(m_graph.size());
        for (int network = 0; network < GLOBAL_NETWORKS; ++network)
            add_element(tile, {DEVICE_ELEMENT::ROW_CLOCK, 0, network});
    }
    if (tile == m_floorplan.get_middle())
        for (int network = 0; network < GLOBAL_NETWORKS; ++network)
            m_index.roots.push_back(add_element(tile, {DEVICE_ELEMENT::GLOBAL_CLOCK_ROOT, 0, network}));
    m_index.tiles.push_back({&pattern, begin, static_cast<uint32_t>(m_graph.size())});
}

// Skew comes from here: each level of the clock network bridges one distance.
int DEV_BUILDER::get_clock_distance(XY tile, const TILE_ELEMENT& description) const
{
    if (description.kind == DEVICE_ELEMENT::SPINE_TAP || description.kind == DEVICE_ELEMENT::ROW_CLOCK) {
        const XY clock = m_floorplan.get_clock_tile(tile);
        return std::abs(description.kind == DEVICE_ELEMENT::SPINE_TAP ? tile.x - clock.x : tile.y - clock.y);
    }
    if (description.kind == DEVICE_ELEMENT::SCLKMUX_RE && description.z == SECTOR_INPUT_MUX_Z) {
        const XY middle = m_floorplan.get_middle();
        const int longest = std::max(manhattan_distance({}, middle), MAX_TRUNK_DISTANCE);
        return manhattan_distance(tile, middle) * MAX_TRUNK_DISTANCE / longest;
    }
    return 0;
}

GID DEV_BUILDER::add_element(XY tile, const TILE_ELEMENT& description)
{
    const ELEMENT_TRAITS& traits = description.traits;
    const int distance = traits.is_clock_network ? get_clock_distance(tile, description) : 0;
    DYGR_ROUTE_ELEMENT& element = m_graph.m_elements.emplace_back();
    element.m_kind = static_cast<uint16_t>(description.kind);
    element.m_x = static_cast<int16_t>(tile.x);
    element.m_y = static_cast<int16_t>(tile.y);
    element.m_z = static_cast<uint8_t>(description.z);
    element.m_index = static_cast<uint16_t>(description.index);
    element.m_base_delay = static_cast<uint16_t>(traits.base_delay + distance * traits.delay_per_tile);
    element.m_load_delay = static_cast<uint8_t>(traits.load_delay);
    element.m_fanout_limit = static_cast<uint8_t>(traits.fanout_limit);
    element.m_is_hipi_site = description.is_hipi_site;
    element.m_is_clock_network = traits.is_clock_network;
    return routing_gid(m_graph.size() - 1);
}

// The wires of one track whose lower left end is `tile`. The edge of the die cuts wires short, so that several of those
// that run towards the origin end on it.
void DEV_BUILDER::add_wires(XY tile, DIRECTION direction, int track)
{
    const int position = is_horizontal(direction) ? tile.x : tile.y;
    const int room = (is_horizontal(direction) ? m_floorplan.get_width() : m_floorplan.get_height()) - 1 - position;
    const int full_length = DEV_CHANNEL::get_full_length(direction, track);
    const int longest = std::min(full_length, room);
    const int shortest = !is_decreasing(direction) ? std::max(longest, 1) : position == 0 ? 1 : full_length;
    for (int length = longest; length >= shortest; --length)
        add_wire(tile, direction, track, length);
}

void DEV_BUILDER::add_wire(XY tile, DIRECTION direction, int track, int length)
{
    const int tiles_cut_off = DEV_CHANNEL::get_full_length(direction, track) - length;
    TILE_ELEMENT wire{DEV_CHANNEL::get_kind(direction, track), tiles_cut_off, wire_index(direction, track)};
    wire.traits.base_delay += length * wire.traits.delay_per_tile;
    wire.is_hipi_site = m_device.has_fabric_registers() && DEV_CHANNEL::is_site_track(track);

    const GID gid = add_element(tile, wire);
    DYGR_ROUTE_ELEMENT& element = m_graph.m_elements.back();
    element.m_length = static_cast<uint8_t>(length);
    element.m_direction = static_cast<uint8_t>(direction);
    m_wires[get_wire_slot(element.get_mux_xy(), direction, track)] = gid;

    // The clock pins of the block's own sites have z 0.
    if (wire.is_hipi_site)
        add_element(tile,
                    {DEVICE_ELEMENT::HIPI_CLOCK_PIN, 2 * wire.z + (is_horizontal(direction) ? 1 : 2), wire.index});
}

// Edges

// Where an exit's wire would have to start beyond the edge of the die, one that comes from the other side or from
// nearer by takes its place. The ring thus keeps all its switches.
void DEV_BUILDER::find_exits(XY tile)
{
    const auto wire_behind = [&](DIRECTION direction, const WIRE_EXIT& exit, int distance) {
        const XY mux_tile = step_from(tile, direction, -distance);
        return m_floorplan.get_bounds().contains(mux_tile) ? m_wires[get_wire_slot(mux_tile, direction, exit.track)]
                                                           : GID::NONE;
    };
    for (const WIRE_EXIT& exit : m_channel.get_exits()) {
        GID wire = GID::NONE;
        for (int distance = exit.distance; wire == GID::NONE; --distance) {
            wire = wire_behind(exit.direction, exit, distance);
            if (wire == GID::NONE)
                wire = wire_behind(opposite_of(exit.direction), exit, distance);
        }
        m_exits.push_back(wire);
    }
}

GID DEV_BUILDER::resolve(XY tile, TILE_SOURCE source) const
{
    const auto number = static_cast<size_t>(source.number);
    switch (source.origin) {
    case ORIGIN::OWN: return m_index.tile_at(tile).gid_of(source.number);
    case ORIGIN::EXIT: return m_exits[get_exit_slot(tile, source.number)];
    case ORIGIN::ROW: return routing_gid(m_first_row_clock[m_places.get_tile_number(tile)] + number);
    case ORIGIN::ROOT: return m_index.roots[number];
    case ORIGIN::PREVIOUS: break;
    }
    const TILE& previous = m_index.tile_at({tile.x, tile.y - CHAIN_STEP});
    return previous.pattern == m_index.tile_at(tile).pattern ? previous.gid_of(source.number) : GID::NONE;
}

void DEV_BUILDER::connect_sources(XY tile, const std::vector<TILE_SOURCE>& sources)
{
    std::vector<GID>& fanin = m_graph.m_fanin.gids;
    const TILE& own = m_index.tile_at(tile);
    const auto first = static_cast<std::ptrdiff_t>(fanin.size());
    for (const TILE_SOURCE source : sources) {
        if (source.origin == ORIGIN::OWN) {
            fanin.push_back(own.gid_of(source.number));
            continue;
        }
        const GID gid = resolve(tile, source);
        if (gid != GID::NONE && std::find(fanin.begin() + first, fanin.end(), gid) == fanin.end())
            fanin.push_back(gid);
    }
}

void DEV_BUILDER::connect_tile(XY tile)
{
    const TILE& own = m_index.tile_at(tile);
    for (uint32_t index = own.begin; index < own.end; ++index) {
        if (index - own.begin < own.pattern->elements.size())
            connect_sources(tile, own.pattern->elements[index - own.begin].sources);
        else
            connect_shared_element(tile, routing_gid(index));
        m_graph.m_fanin.offsets.push_back(static_cast<uint32_t>(m_graph.m_fanin.gids.size()));
    }
}

// An element that is not of the tile's template.
void DEV_BUILDER::connect_shared_element(XY tile, GID gid)
{
    const DYGR_ROUTE_ELEMENT& element = m_graph.get_element(gid);
    const auto index = static_cast<size_t>(element.get_index());
    switch (element.get_element_enum()) {
    case DEVICE_ELEMENT::HIPI_CLOCK_PIN: {
        // Site tracks follow each other on different pulse muxes, and so do the directions of one track.
        const DYGR_ROUTE_ELEMENT& wire = m_graph.get_element(routing_gid(index_of(gid) - 1));
        const size_t mux =
            (static_cast<size_t>(track_of(wire)) / 2 + index_of(wire.get_direction())) % TILE_PULSE_MUXES;
        connect_sources(tile, {TILE_SOURCE::own(m_index.tile_at(tile).pattern->pulse_muxes[mux])});
        break;
    }
    case DEVICE_ELEMENT::ROW_CLOCK: {
        const XY clock = m_floorplan.get_clock_tile(tile);
        connect_sources(clock, {TILE_SOURCE::own(m_index.tile_at(clock).pattern->spines[index])});
        break;
    }
    case DEVICE_ELEMENT::GLOBAL_CLOCK_ROOT: {
        std::vector<TILE_SOURCE> sources;
        for (const DIRECTION direction : WIRE_DIRECTIONS) {
            const std::vector<int>& exits = m_channel.get_passing(direction);
            for (size_t n = 0; n < EXITS_PER_ROOT_AND_DIRECTION; ++n)
                sources.push_back({ORIGIN::EXIT, exits[(index * EXITS_PER_ROOT_AND_DIRECTION + n) % exits.size()]});
        }
        connect_sources(tile, sources);
        break;
    }
    default: {
        const XY mux_tile = element.get_mux_xy();
        const size_t wire = m_channel.get_wire_number(element.get_direction(), track_of(element));
        connect_sources(mux_tile, m_index.tile_at(mux_tile).pattern->wire_sources[wire]);
    }
    }
}

// A counting sort, filled from the back, which leaves every fan-out list in gid order.
void DEV_BUILDER::mirror_fanin()
{
    std::vector<uint32_t>& offsets = m_graph.m_fanout.offsets;
    offsets.assign(m_graph.size() + 1, 0);
    for (const GID source : m_graph.m_fanin.gids)
        ++offsets[index_of(source)];
    std::partial_sum(offsets.begin(), offsets.end(), offsets.begin());

    m_graph.m_fanout.gids.resize(m_graph.m_fanin.gids.size());
    for (size_t index = m_graph.size(); index-- > 0;)
        for (const GID source : m_graph.fanin_gids(routing_gid(index)))
            m_graph.m_fanout.gids[--offsets[index_of(source)]] = routing_gid(index);
}
