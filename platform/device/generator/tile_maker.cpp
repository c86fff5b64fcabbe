#include "platform/device/generator/tile_maker.h"

#include "platform/device/block_layout.h"

#include <numeric>

namespace {

using ORIGIN = TILE_SOURCE::ORIGIN;

constexpr size_t WIRES_PER_OUTPUT_AND_DIRECTION = 4;
/// Lines get as many switches as it takes for each exit to feed this many of them, within the bounds below.
constexpr size_t LINES_PER_EXIT = 2;
constexpr size_t MIN_EXITS_PER_LINE_AND_DIRECTION = 2;
constexpr size_t MAX_EXITS_PER_LINE_AND_DIRECTION = 5;

/// How many exits of wires that run one way feed a wire's mux.
struct SWITCH_COUNTS {
    size_t ending;
    size_t passing;
};

SWITCH_COUNTS switch_counts(DIRECTION from, DIRECTION to)
{
    if (from == to)
        return {2, 0};
    return from == opposite_of(to) ? SWITCH_COUNTS{2, 1} : SWITCH_COUNTS{1, 2};
}

void append_exits(const std::vector<int>& exits, std::vector<TILE_SOURCE>& sources)
{
    for (const int exit : exits)
        sources.push_back({ORIGIN::EXIT, exit});
}

} // namespace

TILE_MAKER::TILE_MAKER(FAMILY family, const DEV_CHANNEL& channel) : m_family(family), m_channel(channel)
{
    std::vector<int> tracks(static_cast<size_t>(channel.get_tracks()));
    std::iota(tracks.begin(), tracks.end(), 0);
    m_tracks.fill(DEV_DECK(tracks));
    add_wire_switches();
    add_clock_taps();
}

void TILE_MAKER::add_wire_switches()
{
    m_tile.wire_sources.resize(m_channel.get_wire_count());
    for (const DIRECTION to : WIRE_DIRECTIONS) {
        for (const DIRECTION from : WIRE_DIRECTIONS) {
            const SWITCH_COUNTS counts = switch_counts(from, to);
            DEV_DECK ending(m_channel.get_ending(from));
            DEV_DECK passing(m_channel.get_passing(from));
            for (int track = 0; track < m_channel.get_tracks(); ++track) {
                std::vector<TILE_SOURCE>& sources = m_tile.wire_sources[m_channel.get_wire_number(to, track)];
                append_exits(ending.deal(counts.ending, m_random), sources);
                append_exits(passing.deal(counts.passing, m_random), sources);
                // A long haul can always stay on its own track.
                if (from == to)
                    append_exits({m_channel.get_ending(from)[static_cast<size_t>(track)]}, sources);
            }
        }
    }
}

void TILE_MAKER::add_clock_taps()
{
    for (int n = 0; n < TILE_TAPS; ++n) {
        m_taps.push_back(add_element(DEVICE_ELEMENT::SPINE_TAP, 0, n));
        for (int network = 0; network < GLOBAL_NETWORKS; ++network)
            at(m_taps.back()).sources.push_back({ORIGIN::ROW, network});
    }
    for (int n = 0; has_fabric_registers() && n < TILE_PULSE_MUXES; ++n) {
        m_tile.pulse_muxes.push_back(add_element(DEVICE_ELEMENT::PMUX, 0, n));
        connect(m_taps, m_tile.pulse_muxes.back());
    }
}

int TILE_MAKER::get_pin(BLOCK_PIN pin, int number) const
{
    return m_tile.pins[static_cast<size_t>(pin)][static_cast<size_t>(number)];
}

void TILE_MAKER::add_places(DEVICE_ELEMENT kind, int count)
{
    m_tile.places.insert(m_tile.places.end(), static_cast<size_t>(count), kind);
}

int TILE_MAKER::add_element(DEVICE_ELEMENT kind, int z, int index)
{
    m_tile.elements.push_back({kind, z, index});
    return static_cast<int>(m_tile.elements.size()) - 1;
}

int TILE_MAKER::add_site(DEVICE_ELEMENT kind, BLOCK_PIN pin, int number)
{
    const int site = add_element(kind, static_cast<int>(pin), number);
    if (has_fabric_registers()) {
        at(site).is_hipi_site = true;
        const int pulse_mux = m_tile.pulse_muxes[static_cast<size_t>(m_site_count % TILE_PULSE_MUXES)];
        connect(pulse_mux, add_element(DEVICE_ELEMENT::HIPI_CLOCK_PIN, 0, m_site_count++));
    }
    return site;
}

int TILE_MAKER::add_pin(DEVICE_ELEMENT kind, BLOCK_PIN pin, int number, int place)
{
    const int element = add_element(kind, static_cast<int>(pin), number);
    at(element).place = place;
    std::vector<int>& pins = m_tile.pins[static_cast<size_t>(pin)];
    pins.resize(std::max(pins.size(), static_cast<size_t>(number) + 1), TILE_TEMPLATE::NO_ELEMENT);
    return pins[static_cast<size_t>(number)] = element;
}

int TILE_MAKER::add_output(BLOCK_PIN pin, int number, int place)
{
    const int output = add_pin(DEVICE_ELEMENT::BLOCK_OUTPUT_PIN, pin, number, place);
    drive_wires(output);
    return output;
}

int TILE_MAKER::add_muxed_input(DEVICE_ELEMENT mux_kind, BLOCK_PIN pin, int number, int place, size_t lines)
{
    const int mux = add_site(mux_kind, pin, number);
    connect_lines(lines, mux);
    connect(mux, add_pin(DEVICE_ELEMENT::BLOCK_INPUT_PIN, pin, number, place));
    return mux;
}

void TILE_MAKER::add_lines(int count, int fanout_limit)
{
    std::vector<int> lines;
    for (int n = 0; n < count; ++n) {
        lines.push_back(add_element(DEVICE_ELEMENT::LAB_LINE, 0, n));
        at(lines.back()).traits.fanout_limit = fanout_limit;
    }
    for (const DIRECTION direction : WIRE_DIRECTIONS) {
        std::vector<int> exits = m_channel.get_passing(direction);
        exits.insert(exits.end(), m_channel.get_ending(direction).begin(), m_channel.get_ending(direction).end());
        DEV_DECK deck(exits);
        const size_t per_line = std::clamp((LINES_PER_EXIT * deck.size() + lines.size() - 1) / lines.size(),
                                           MIN_EXITS_PER_LINE_AND_DIRECTION, MAX_EXITS_PER_LINE_AND_DIRECTION);
        for (const int line : lines)
            append_exits(deck.deal(per_line, m_random), at(line).sources);
    }
    m_lines = DEV_DECK(lines);
}

void TILE_MAKER::connect(const std::vector<int>& from, int to)
{
    for (const int source : from)
        connect(source, to);
}

void TILE_MAKER::drive_wires(int from)
{
    for (const DIRECTION direction : WIRE_DIRECTIONS)
        for (const int track : m_tracks[index_of(direction)].deal(WIRES_PER_OUTPUT_AND_DIRECTION, m_random))
            m_tile.wire_sources[m_channel.get_wire_number(direction, track)].push_back(TILE_SOURCE::own(from));
}
