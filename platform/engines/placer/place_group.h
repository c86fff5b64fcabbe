#pragma once

#include "platform/core/geometry.h"
#include "platform/placement/block_legality.h"

#include <compare>
#include <vector>

/// The tiles on which something may stand.
class PLACE_AREA {
public:
    /// What the constraints of the current design leave to an atom; the whole die when it has none.
    static PLACE_AREA of(const CDB_ATOM_NODE* atom);
    static PLACE_AREA at(XY tile);
    static PLACE_AREA whole_die();

    bool contains(XY tile) const
    {
        for (const BBOX& box : m_boxes)
            if (box.contains(tile))
                return true;
        return false;
    }
    PLACE_AREA intersection(const PLACE_AREA& other) const;
    /// For ordering only: where boxes overlap, their tiles count twice.
    int get_size() const;

    auto operator<=>(const PLACE_AREA&) const = default;

private:
    std::vector<BBOX> m_boxes;
};

/// Atoms that are placed as one: the cells of a LAB, the slices of a RAM block, a pad with its buffer and register, or
/// a single atom of another kind.
struct PLACE_GROUP {
    static constexpr int NO_SLOT = -1;

    /// LAB, RAM_BLOCK, or the kind of the site on which the group starts.
    DEVICE_ELEMENT kind = DEVICE_ELEMENT::NONE;
    bool needs_lutram = false;
    /// Each z counts from the first site of the group's slot.
    std::vector<PLACED_ATOM> atoms;
    PLACE_AREA area;
    /// Groups that a chain runs through follow one another in their list, and stand in one column. This many are left,
    /// counting this one.
    int chain_left = 1;
    bool continues_chain = false;
    int slot = NO_SLOT;
};

/// Marks the groups, which must not be empty, as one chain.
void place_link_chain(std::span<PLACE_GROUP> groups);
