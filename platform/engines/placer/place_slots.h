#pragma once

#include "platform/core/random.h"
#include "platform/engines/placer/place_group.h"

#include <map>

/// Room for one group: an empty LAB or RAM block, an empty I/O cell, or a free site of another kind.
struct PLACE_SLOT {
    GID first_site;
    XY tile;
    bool holds_lutram;
    int above; ///< The slot to which a chain leads from here, or NO_SLOT.
};

/// The slots that the current placement leaves free, and which of them have been promised to a group since.
class PLACE_SLOTS {
public:
    /// The slots of one kind. Those of a tile are numbered in a row.
    struct KIND {
        struct RUN {
            int first = 0;
            int count = 0;
        };
        std::vector<int> queue; ///< In the order in which they are handed out.
        /// For each tile of the die, the slots of the nearest tile that has any.
        std::vector<RUN> nearest;
        size_t first_free = 0; ///< No slot before this one of `queue` is free.
    };

    explicit PLACE_SLOTS(GEN_RANDOM& random);

    int size() const { return static_cast<int>(m_slots.size()); }
    const PLACE_SLOT& operator[](int slot) const { return m_slots[slot]; }
    const KIND& of_kind(DEVICE_ELEMENT kind) const { return m_kinds.at(kind); }
    BBOX get_bounds() const { return m_bounds; }
    KIND::RUN nearest_slots(const KIND& kind, XY tile) const { return kind.nearest[tile_index(tile)]; }

    bool suits(int slot, const PLACE_GROUP& group) const
    {
        return group.area.contains(m_slots[slot].tile) && (m_slots[slot].holds_lutram || !group.needs_lutram);
    }
    int count_free(DEVICE_ELEMENT kind, const PLACE_AREA& area) const;

    // These take a single group or a whole chain, set the slot of each, and answer whether there was room.
    bool assign_anywhere(std::span<PLACE_GROUP> chain);
    bool assign_at(std::span<PLACE_GROUP> chain, GID first_site);

private:
    size_t tile_index(XY tile) const { return size_t(tile.y) * (m_bounds.x_max + 1) + tile.x; }
    void add_kind(DEVICE_ELEMENT kind, GEN_RANDOM& random);
    void spread_to_empty_tiles(KIND& kind) const;
    bool assign(std::span<PLACE_GROUP> chain, int first_slot);

    BBOX m_bounds;
    std::vector<PLACE_SLOT> m_slots;
    std::vector<bool> m_is_promised;
    std::map<DEVICE_ELEMENT, KIND> m_kinds;
    std::map<GID, int> m_by_first_site;
};
