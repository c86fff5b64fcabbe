#pragma once

#include "platform/core/enums/device_element.h"
#include "platform/core/enums/direction.h"
#include "platform/core/enums/graph_type.h"
#include "platform/core/geometry.h"
#include "platform/core/ids.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// What a pin of a top-level block is for. Pins of one kind are numbered within their block.
enum class BLOCK_PIN : uint8_t {
    // A LAB
    LUT_INPUT,       ///< element * ALE_PINS + ALE_PIN
    LUT_OUTPUT,      ///< By half.
    REGISTER_DATA,   ///< By z. Unused when the LUT of the same half feeds the register.
    REGISTER_OUTPUT, ///< By z.
    CLOCK,           ///< By half in a LAB, like the three below; by bit or register site elsewhere.
    ENABLE,
    SYNC_CLEAR,
    ASYNC_CLEAR,
    CARRY_IN,  ///< 0 carry, 1 share. A dedicated edge joins them to the next LAB of the column; general routing also
    CARRY_OUT, ///< reaches them.
    // Memory, DSP, I/O and periphery blocks, and the write side of a LAB that holds LUT RAM
    DATA_INPUT,
    DATA_OUTPUT,
    /// The ends of fixed links: pad to buffer, scan and cascade chains. The output has no fan-in.
    DEDICATED_INPUT,
    DEDICATED_OUTPUT,
};

struct DYGR_BLOCK_PORT {
    GID block;
    BLOCK_PIN pin;
    int number;
    bool is_output;
    std::string name; ///< Such as "leima[3]" or "laboutt[7]".
};

/// A wire, mux or pin. (kind, x, y, z, index) is unique, and means the same in every tile.
class DYGR_ROUTE_ELEMENT {
public:
    DEVICE_ELEMENT get_element_enum() const { return static_cast<DEVICE_ELEMENT>(m_kind); }
    /// The lower left end.
    int get_x() const { return m_x; }
    int get_y() const { return m_y; }
    XY get_xy() const { return {m_x, m_y}; }
    int get_z() const { return m_z; }
    int get_index() const { return m_index; }
    int get_length() const { return m_length; }
    DIRECTION get_direction() const { return static_cast<DIRECTION>(m_direction); }
    /// Where a signal enters a wire.
    XY get_mux_xy() const
    {
        return {m_x + (get_direction() == DIRECTION::LEFT ? m_length : 0),
                m_y + (get_direction() == DIRECTION::DOWN ? m_length : 0)};
    }

    /// A fabric register can sit on it; the register's location is then this element's gid.
    bool is_hipi_site() const { return m_is_hipi_site; }
    /// Part of the global clock network, which only nets with global sinks enter.
    bool is_clock_network() const { return m_is_clock_network; }

    /// At the slow hot corner: the delay unloaded, and what each child in a routing tree adds to it.
    int get_base_delay() const { return m_base_delay; }
    int get_load_delay() const { return m_load_delay; }
    /// The most children over GENERAL_FABRIC edges that keep within every limit of the family.
    int get_fanout_limit() const { return m_fanout_limit; }

private:
    friend class DEV_BUILDER;

    uint16_t m_kind = 0;
    int16_t m_x = 0;
    int16_t m_y = 0;
    uint16_t m_index = 0;
    uint16_t m_base_delay = 0;
    uint8_t m_z = 0;
    uint8_t m_length = 0;
    uint8_t m_direction = 0;
    uint8_t m_load_delay = 0;
    uint8_t m_fanout_limit = 0;
    bool m_is_hipi_site : 1 = false;
    bool m_is_clock_network : 1 = false;
};

/// The routing graph of a device.
class DYGR_ROUTE_INFO {
public:
    DYGR_ROUTE_INFO();
    ~DYGR_ROUTE_INFO();

    size_t size() const { return m_elements.size(); }
    bool contains(GID gid) const { return is_routing_gid(gid) && index_of(gid) < m_elements.size(); }

    // These do not check their gid: they are the router's inner loop.
    const DYGR_ROUTE_ELEMENT& get_element(GID gid) const { return m_elements[index_of(gid)]; }
    DEVICE_ELEMENT get_dev_element_from_gid(GID gid) const { return get_element(gid).get_element_enum(); }
    std::span<const GID> fanout_gids(GID gid) const { return m_fanout.of(gid); }
    std::span<const GID> fanin_gids(GID gid) const { return m_fanin.of(gid); }

    /// The graph that the edge belongs to, in constant time; FULL when there is no such edge.
    GRAPH_TYPE get_top_level_graph_from_edge(GID from, GID to) const;

    /// NONE when there is no such element.
    GID get_gid(DEVICE_ELEMENT kind, int x, int y, int z, int index) const;
    GID get_gid(std::string_view name) const;
    /// Such as "H4_X3_Y7_N0_I12".
    std::string get_name(GID gid) const;
    /// Every element whose own x and y are those of the tile.
    std::vector<GID> gids_at(XY tile) const;

    /// A pin of a top-level block, in constant time; NONE when the block has no such pin.
    GID get_block_pin(GID block, BLOCK_PIN pin, int number) const;
    /// All pins of a top-level block, in gid order.
    std::vector<GID> get_block_pins(GID block) const;
    std::optional<DYGR_BLOCK_PORT> decode_block_port(GID gid) const;
    /// As `decode_block_port`, but a pin's own mux also answers, with that pin.
    std::optional<DYGR_BLOCK_PORT> decode_port_name(GID gid) const;
    /// The sub-location or block that a pin belongs to; for other elements the top-level block of their tile.
    GID get_blc_place_block_gid(GID gid) const;

    /// The clock pin of a fabric-register site, and the one pulse mux that feeds that pin. Registers behind one pulse
    /// mux must share their clock.
    GID get_hipi_clock_pin(GID site) const;
    GID get_hipi_pulse_mux(GID site) const { return fanin_gids(get_hipi_clock_pin(site)).front(); }

    /// One for each global network. General wires lead to each, and each reaches every clock pin of the device.
    std::span<const GID> get_global_clock_roots() const;
    /// Whether it is a SCLKMUX_RE behind the point where a sector's clock branches off to the pulse generator.
    bool is_pulse_side_mux(GID gid) const;
    /// A mux in front of the pins of a LAB.
    bool is_lab_input_mux(GID gid) const { return get_dev_element_from_gid(gid) == DEVICE_ELEMENT::LAB_RE; }

private:
    friend class DEV_BUILDER;
    struct INDEX;

    struct ADJACENCY {
        std::vector<uint32_t> offsets;
        std::vector<GID> gids;

        std::span<const GID> of(GID gid) const
        {
            return {gids.data() + offsets[index_of(gid)], gids.data() + offsets[index_of(gid) + 1]};
        }
    };

    std::vector<DYGR_ROUTE_ELEMENT> m_elements;
    ADJACENCY m_fanout;
    ADJACENCY m_fanin;
    std::unique_ptr<INDEX> m_index;
};
