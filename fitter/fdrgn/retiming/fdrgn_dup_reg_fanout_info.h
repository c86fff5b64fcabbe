#pragma once

#include "platform/netlist/cdb_atom_node.h"

#include <unordered_map>

bool is_aclear_iterm(const CDB_ATOM_ITERM* iterm);

inline bool is_logic_cell(const CDB_ATOM_NODE* atom)
{
    return atom->is_lcell() || atom->is_logic_module();
}

/// Where the output of a logic cell leads, through further logic cells. For any other atom, just its own clock.
struct FDRGN_DUP_REG_ATOM_INFO {
    void collect_clock(const CDB_ATOM_NODE* atom, CDB_TRAVERSE traverse);
    void merge(const FDRGN_DUP_REG_ATOM_INFO& other);
    std::string to_string() const;

    const CDB_ATOM_OTERM* m_clock_oterm = nullptr; ///< The first clock seen.
    bool m_clock_inverted = false;
    bool m_multiple_clocks = false;
    bool m_visited = false;
    bool m_completed = false;
    bool m_feeds_aclear = false;
    bool m_feeds_non_aclear = false;
    bool m_crosses_partition = false;
    bool m_feeds_local = false;

private:
    void add_clock(const CDB_ATOM_OTERM* source, bool inverted);
};

/// Computes each atom's record once, and does not follow later edits. A loop through logic ends at the first atom that
/// is met again, with its record as far as it has come.
class FDRGN_DUP_REG_FANOUT_MEMO {
public:
    FDRGN_DUP_REG_FANOUT_MEMO(CDB_TRAVERSE clock_traverse, bool is_verbose)
        : m_clock_traverse(clock_traverse), m_is_verbose(is_verbose)
    {
    }

    const FDRGN_DUP_REG_ATOM_INFO& get_fanout_info(const CDB_ATOM_NODE* atom);

private:
    /// A logic cell whose fanouts are being walked. Chains of logic can be too deep for the call stack.
    struct OPEN_CELL {
        const CDB_ATOM_NODE* atom;
        std::vector<CDB_ATOM_ITERM*> fanout;
        size_t next = 0;
    };

    /// Answers whether it opened a cell; otherwise the atom's record can be used at once.
    bool enter(const CDB_ATOM_NODE* atom);
    void complete(const CDB_ATOM_NODE* atom);
    void take_in_next_fanout(OPEN_CELL& cell);

    CDB_TRAVERSE m_clock_traverse;
    bool m_is_verbose;
    std::unordered_map<ATOM_ID, FDRGN_DUP_REG_ATOM_INFO> m_records;
    std::vector<OPEN_CELL> m_open;
};
