#pragma once

#include "platform/netlist/cdb_atom_netlist.h"

#include <map>
#include <unordered_map>
#include <unordered_set>

/// What the fitted netlist of a partition lacks to do what a netlist of the changed source does. It changes nothing.
///
/// Cells are paired by name, and a pair is equal when both compute the same from the same signals. The comparison looks
/// through what a fit does to a signal on its way: wire LUTs, bypassed registers, copies and exchanged LUT inputs.
/// Retimed logic stays wherever the source has not changed. Other logic that the fit restructured counts as changed,
/// and comes back as the source has it.
class RR_NETLIST_DIFF {
public:
    /// An input of an atom that cannot be replaced: a port, a box or a periphery cell. Either side may be null.
    struct REWIRING {
        CDB_ATOM_NODE* atom;
        CDB_ATOM_ITERM* fitted;
        const CDB_ATOM_ITERM* wanted;
    };

    /// Both netlists take their names from one tree. `edited` are the wanted atoms that the source of the fit did
    /// not have like this.
    RR_NETLIST_DIFF(CDB_ATOM_NETLIST& fitted, const CDB_ATOM_NETLIST& wanted, std::vector<const CDB_ATOM_NODE*> edited);

    CDB_ATOM_NETLIST& get_fitted() const { return m_fitted; }
    /// The fitted atom of that name and kind, or null.
    CDB_ATOM_NODE* find_fitted(const CDB_ATOM_NODE* wanted) const;
    /// The reverse. Null for what the fit has added and for what the source has lost.
    const CDB_ATOM_NODE* find_wanted(const CDB_ATOM_NODE* fitted) const;

    /// The wanted cells that are missing or differ.
    const std::vector<const CDB_ATOM_NODE*>& get_new_cells() const { return m_new_cells; }
    const std::vector<REWIRING>& get_rewirings() const { return m_rewirings; }
    /// Ports, boxes and periphery cells that come, go or change. They take a full fit.
    const std::vector<const CDB_ATOM_NODE*>& get_unsupported() const { return m_unsupported; }
    /// The most new cells that are connected to each other.
    size_t get_largest_cloud() const;

private:
    void pair_by_name(const CDB_ATOM_NETLIST& wanted);
    void spread_edits(std::vector<const CDB_ATOM_NODE*> edited);
    void compare(CDB_ATOM_NODE* fitted, const CDB_ATOM_NODE* wanted);
    bool keeps_retiming(const CDB_ATOM_NODE* fitted);
    void add_new_cell(const CDB_ATOM_NODE* wanted);
    void require_driver_of(const CDB_ATOM_ITERM* wanted);

    /// Whether the signal is inverted; none when the two outputs are not known to carry the same.
    std::optional<bool> relate(const CDB_ATOM_OTERM* fitted, const CDB_ATOM_OTERM* wanted, int depth);
    bool is_copy(const CDB_ATOM_NODE* fitted, const CDB_ATOM_NODE* wanted, int depth);
    bool is_same_cell(const CDB_ATOM_NODE* fitted, const CDB_ATOM_NODE* wanted, int depth);
    std::optional<bool> is_same_lut(const CDB_ATOM_NODE* fitted, const CDB_ATOM_NODE* wanted, int depth);
    bool is_same_input(const CDB_ATOM_ITERM* fitted, const CDB_ATOM_ITERM* wanted, int depth);

    CDB_ATOM_NETLIST& m_fitted;
    std::unordered_map<const CDB_ATOM_NODE*, CDB_ATOM_NODE*> m_fitted_by_wanted;
    std::unordered_map<const CDB_ATOM_NODE*, const CDB_ATOM_NODE*> m_wanted_by_fitted;
    std::map<std::pair<ATOM_ID, ATOM_ID>, bool> m_known_copies;
    /// Wanted cells whose work the fitted netlist does under another name, or without a cell.
    std::unordered_set<const CDB_ATOM_NODE*> m_covered;
    /// Wanted atoms that were edited, or lie behind an edit with no register between.
    std::unordered_set<const CDB_ATOM_NODE*> m_affected;
    std::unordered_set<const CDB_ATOM_NODE*> m_is_new;
    std::vector<const CDB_ATOM_NODE*> m_new_cells;
    std::vector<REWIRING> m_rewirings;
    std::vector<const CDB_ATOM_NODE*> m_unsupported;
};
