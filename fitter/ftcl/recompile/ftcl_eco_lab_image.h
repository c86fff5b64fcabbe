#pragma once

#include "platform/core/geometry.h"
#include "platform/placement/block_legality.h"

#include <string>

/// The cells of a LAB as they stood when the image was made, to be put back with its logic elements in another order.
/// Elements that hold a chain stay where they are.
class LAB_IMAGE {
public:
    /// For each movable element, in order, the movable element whose cells it gets.
    using PERMUTATION = std::vector<size_t>;

    explicit LAB_IMAGE(XY lab);

    XY get_xy() const { return m_lab; }
    const std::vector<PLACED_ATOM>& get_cells() const { return m_cells; }
    /// A LAB with two movable elements or more, and nothing that is bound to a place.
    bool is_supported() const;
    std::string describe() const;

    PERMUTATION get_identity() const;
    /// Moves the cells through the editor, and answers whether the LAB is legal then.
    bool apply(const PERMUTATION& permutation) const;

private:
    void print_output_mappings() const;

    XY m_lab;
    GID m_block;
    std::vector<PLACED_ATOM> m_cells;
    std::vector<int> m_movable_ales;
};
