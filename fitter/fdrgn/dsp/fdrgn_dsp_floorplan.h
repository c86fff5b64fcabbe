#pragma once

#include "fitter/fdrgn/dsp/fdrgn_dsp_device.h"
#include "platform/core/enums/mac_mode.h"

#include <string>
#include <unordered_map>

class CDB_ATOM_NODE;
class FDRGN_QDSP_MERGE_UTIL_INTERFACE;
class FITCC_ENV;

/// One DSP atom, as the MAC merges see it.
struct FDRGN_MAC_MERGE_MAC_INFO {
    uint32_t id() const;
    std::string name() const;

    CDB_ATOM_NODE* atom = nullptr;
    MAC_MODE mode = MAC_MODE::NOT_MERGEABLE;
    bool has_been_placed = false;
    std::optional<int> group; ///< Its members can each merge with the first.
    std::optional<int> chain_id;
    std::optional<size_t> crg_id;
    BBOX location_constraint; ///< Empty when it has none.
    XY apl{-1, -1};           ///< For the physical merge: its early placement, moved to the nearest DSP column.
};

/// One DSP location. Two atoms on it are to be merged.
struct FDRGN_MAC_MERGE_DSP_CELL {
    XY tile;
    FDRGN_MAC_MERGE_MAC_INFO* first = nullptr;
    FDRGN_MAC_MERGE_MAC_INFO* second = nullptr;
};

/// The DSP locations of a Corral region.
struct FDRGN_DSP_REGION {
    std::string name;
    std::vector<BBOX> boxes;
};

/// A trial placement of all DSP atoms, which decides only who shares a location. The placer chooses the real ones.
class FDRGN_DSP_FLOORPLAN {
public:
    using MAC_INFO = FDRGN_MAC_MERGE_MAC_INFO;
    using CELL = FDRGN_MAC_MERGE_DSP_CELL;

    /// Collects the atoms of the design, unplaced and in netlist order.
    FDRGN_DSP_FLOORPLAN(const FITCC_ENV* env, FDRGN_DSP_DEVICE device,
                        const FDRGN_QDSP_MERGE_UTIL_INTERFACE& merge_util);
    FDRGN_DSP_FLOORPLAN(const FDRGN_DSP_FLOORPLAN&) = delete;
    FDRGN_DSP_FLOORPLAN& operator=(const FDRGN_DSP_FLOORPLAN&) = delete;

    const FDRGN_DSP_DEVICE& device() const { return m_device; }
    const std::vector<FDRGN_DSP_REGION>& regions() const { return m_regions; }
    /// In the order in which messages list them. The merges may sort the list.
    std::vector<MAC_INFO*>& macs() { return m_macs; }
    const std::vector<MAC_INFO*>& macs() const { return m_macs; }
    /// Column by column, then row by row.
    std::vector<CELL>& cells() { return m_cells; }
    const std::vector<CELL>& cells() const { return m_cells; }
    /// Null where the tile, which may be off the grid, is no DSP location.
    CELL* find_cell(XY tile);
    const CELL* find_cell(XY tile) const;
    int count_used_locations() const;

    /// Whether its box and its region let it stand there.
    bool allows(const MAC_INFO& mac, XY tile) const;
    bool compatible(const MAC_INFO& occupant, const MAC_INFO& newcomer) const;
    /// Forms the groups, each from the first atom that has none. Answers their members.
    std::vector<std::vector<MAC_INFO*>> group_compatible_nodes();

    // Chains. A walk follows bit 0 of the first kind of link that the atom has, up to an atom that is no DSP or that it
    // has seen. It does not list its start, unless that lies on a ring.

    std::vector<MAC_INFO*> walk_up_chain(const MAC_INFO& start);
    std::vector<MAC_INFO*> walk_down_chain(const MAC_INFO& start);
    /// Gives them all a new chain id. Without `others` there is no chain.
    void add_chain(MAC_INFO& mac, const std::vector<MAC_INFO*>& others);
    int num_chains() const { return m_num_chains; }

private:
    template <typename PORT>
    std::vector<MAC_INFO*> walk_chain(const MAC_INFO& start, std::initializer_list<PORT> ports);

    FDRGN_DSP_DEVICE m_device;
    const FDRGN_QDSP_MERGE_UTIL_INTERFACE& m_merge_util;
    std::vector<FDRGN_DSP_REGION> m_regions;
    std::unordered_map<const CDB_ATOM_NODE*, MAC_INFO> m_info_by_atom;
    std::vector<MAC_INFO*> m_macs;
    std::vector<CELL> m_cells;
    int m_num_chains = 0;
};
