#pragma once

#include "platform/device/generator/deck.h"
#include "platform/device/generator/tile_template.h"

/// The parts that all tile templates are made of. Operations that add an element answer its number.
class TILE_MAKER {
public:
    /// Starts with what every tile has: the switches between wires, the clock taps and the pulse muxes.
    TILE_MAKER(FAMILY family, const DEV_CHANNEL& channel);

    FAMILY get_family() const { return m_family; }
    bool has_fabric_registers() const { return m_family == FAMILY::KR || m_family == FAMILY::QZ; }
    TILE_TEMPLATE& get_tile() { return m_tile; }
    TILE_ELEMENT& at(int element) { return m_tile.elements[static_cast<size_t>(element)]; }
    int get_pin(BLOCK_PIN pin, int number) const;
    const std::vector<int>& get_taps() const { return m_taps; }

    void add_places(DEVICE_ELEMENT kind, int count);
    int add_element(DEVICE_ELEMENT kind, int z, int index);
    /// A fabric-register site, on the families that have them.
    int add_site(DEVICE_ELEMENT kind, BLOCK_PIN pin, int number);
    int add_pin(DEVICE_ELEMENT kind, BLOCK_PIN pin, int number, int place);
    /// An output pin that drives wires.
    int add_output(BLOCK_PIN pin, int number, int place);
    /// An input pin behind a site of its own, which chooses among `lines` of the block's lines. Answers the site.
    int add_muxed_input(DEVICE_ELEMENT mux_kind, BLOCK_PIN pin, int number, int place, size_t lines);
    /// The lines that lead from the wires into the block.
    void add_lines(int count, int fanout_limit);

    void connect(int from, int to) { at(to).sources.push_back(TILE_SOURCE::own(from)); }
    void connect(const std::vector<int>& from, int to);
    void connect_lines(size_t count, int to) { connect(m_lines.deal(count, m_random), to); }
    void drive_wires(int from);

private:
    void add_wire_switches();
    void add_clock_taps();

    FAMILY m_family;
    const DEV_CHANNEL& m_channel;
    /// Seeded alike for all tiles, so that wires meet in the same way everywhere.
    GEN_RANDOM m_random{1};
    TILE_TEMPLATE m_tile;
    std::vector<int> m_taps;
    DEV_DECK m_lines;
    std::array<DEV_DECK, WIRE_DIRECTIONS.size()> m_tracks;
    int m_site_count = 0;
};

/// The inside of a LAB.
void dev_make_lab(TILE_MAKER& maker, bool holds_lutram);
