#pragma once

#include "platform/core/picoseconds.h"

#include <memory>
#include <span>
#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class STA_QUICK_TIMER;

/// A wire from a real driver to a real sink, through any route registers.
struct PLACE_CONNECTION {
    const CDB_ATOM_OTERM* driver;
    const CDB_ATOM_ITERM* sink;
    int driver_cell;
    int sink_cell;
    float criticality = 0;
};

/// The design as the packer and the annealer see it: the atoms that stand on blocks, numbered as cells, and the
/// connections between them, those of a net in a row. Global clocks are left out, since they reach every tile alike.
class PLACE_CONNECTIONS {
public:
    /// Without timing, every criticality stays 0.
    PLACE_CONNECTIONS(std::span<CDB_ATOM_NODE* const> atoms, bool timing_driven);
    ~PLACE_CONNECTIONS();

    std::span<CDB_ATOM_NODE* const> cells() const { return m_cells; }
    /// -1 for an atom that is no cell.
    int cell_of(const CDB_ATOM_NODE* atom) const;

    int size() const { return static_cast<int>(m_connections.size()); }
    const PLACE_CONNECTION& operator[](int connection) const { return m_connections[connection]; }

    int get_net_count() const { return static_cast<int>(m_net_starts.size()) - 1; }
    int get_first_of_net(int net) const { return m_net_starts[net]; }
    std::span<const PLACE_CONNECTION> of_net(int net) const
    {
        return {m_connections.data() + m_net_starts[net], m_connections.data() + m_net_starts[net + 1]};
    }
    /// The nets that a cell drives or reads, each once.
    std::span<const int> nets_of(int cell) const { return m_nets_by_cell[cell]; }

    bool is_timed() const { return m_timer != nullptr; }
    /// Route registers on the way share the delay evenly.
    void set_delay(int connection, PICOSECONDS delay);
    void update_criticalities();

private:
    void add_net(const CDB_ATOM_OTERM* driver, int driver_cell);

    std::vector<CDB_ATOM_NODE*> m_cells;
    uint32_t m_lowest_id = 0;
    std::vector<int> m_cell_by_id;
    std::vector<PLACE_CONNECTION> m_connections;
    std::vector<int> m_net_starts{0};
    std::vector<std::vector<int>> m_nets_by_cell;

    std::unique_ptr<STA_QUICK_TIMER> m_timer;
    /// The timer's index of each segment, those of a connection in a row.
    std::vector<int> m_segments;
    std::vector<int> m_segment_starts{0};
};
