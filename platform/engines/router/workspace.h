#pragma once

#include "platform/core/picoseconds.h"
#include "platform/device/dygr_route_info.h"

class CDB_CHIP_DB_ENTRY;
class RCF_INTERFACE_WRAPPER;

/// An element that carries a signal towards other tiles. All others lead into a block, and are only searched next to
/// the target.
inline bool route_is_track(const DYGR_ROUTE_ELEMENT& element)
{
    return element.get_length() > 0 || element.get_element_enum() == DEVICE_ELEMENT::BLOCK_OUTPUT_HIPI;
}

/// The delay of an element on a new branch, where it has one child.
inline PICOSECONDS route_branch_delay(const DYGR_ROUTE_ELEMENT& element)
{
    return element.get_base_delay() + element.get_load_delay();
}

/// What the router knows about one routing element.
struct ROUTE_CELL {
    // For one negotiation
    uint32_t session;
    uint16_t users; ///< The nets under negotiation that have it in their tree.
    bool is_blocked;
    float history;
    int32_t node; ///< A hint: where the tree that last claimed it holds it.

    // For one search
    uint32_t visit;
    float cost;
    GID next;          ///< In a search from the sink upwards, the way down.
    PICOSECONDS delay; ///< Of that way, this element included.
};

/// A table over all routing elements, for one negotiation at a time.
///
/// Its memory outlives it and is never cleared: an entry counts only when it bears the present stamp, and is filled in
/// from the chip when first touched. So a negotiation costs what it touches, whatever the size of the device.
class ROUTE_WORKSPACE {
public:
    enum class OBSTACLES {
        FIXED,  ///< What the chip routing uses is blocked.
        MOVABLE ///< What could be rerouted merely counts as taken.
    };

    ROUTE_WORKSPACE(const CDB_CHIP_DB_ENTRY& chip, OBSTACLES obstacles);
    ROUTE_WORKSPACE(const ROUTE_WORKSPACE&) = delete;
    ROUTE_WORKSPACE& operator=(const ROUTE_WORKSPACE&) = delete;

    const CDB_CHIP_DB_ENTRY& chip() const { return m_chip; }
    /// The dynamic routing constraints, as they were current when the workspace was made.
    const RCF_INTERFACE_WRAPPER& constraints() const { return m_constraints; }
    const DYGR_ROUTE_INFO& graph() const { return m_graph; }

    ROUTE_CELL& operator[](GID element)
    {
        ROUTE_CELL& cell = m_cells[index_of(element)];
        if (cell.session != m_session)
            fill_in(cell, element);
        return cell;
    }

    /// A value for `ROUTE_CELL::visit` that no cell has.
    static uint32_t new_stamp();

    /// Whether a new branch may run over it.
    bool is_open(const ROUTE_CELL& cell) const { return !cell.is_blocked && (m_may_share || cell.users == 0); }
    /// Whether a new branch may end on it. Unlike `is_open`, that holds for the site of a fabric register.
    bool is_open_target(GID element);
    /// What using it costs beyond its delay, in picoseconds.
    float congestion(const ROUTE_CELL& cell) const
    {
        return cell.history + static_cast<float>(cell.users) * m_pressure * (SHARING_COST + cell.history);
    }

    void set_pressure(float pressure) { m_pressure = pressure; }
    void forbid_sharing() { m_may_share = false; }
    bool may_share() const { return m_may_share; }

    /// The steps that the searches over it have taken, each from one element to those it feeds: the work of a
    /// negotiation, apart from the speed of the machine.
    int64_t get_search_steps() const { return m_search_steps; }
    void count_search_step() { ++m_search_steps; }

private:
    static constexpr float SHARING_COST = 100;

    void fill_in(ROUTE_CELL& cell, GID element) const;
    bool is_fixed(GID element) const;

    const CDB_CHIP_DB_ENTRY& m_chip;
    const DYGR_ROUTE_INFO& m_graph;
    const RCF_INTERFACE_WRAPPER& m_constraints;
    OBSTACLES m_obstacles;
    ROUTE_CELL* m_cells;
    uint32_t m_session;
    float m_pressure = 1;
    bool m_may_share = true;
    int64_t m_search_steps = 0;
};
