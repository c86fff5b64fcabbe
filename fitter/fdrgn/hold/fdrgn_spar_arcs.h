#pragma once

#include "platform/core/forest.h"
#include "platform/core/named_enum.h"
#include "platform/device/fdi_timing_model.h"
#include "platform/engines/router/delay_budget.h"

#include <optional>
#include <string>
#include <unordered_map>

NAMED_ENUM(ARC_STATE, uint8_t, INVALID,
           FIX_HOLD,   // fails hold; its budgets come from its share of the slack
           FIX_SETUP,  // fails only setup; it keeps the minimum that met hold
           RELAX_HOLD, // fails setup although the router was told a maximum; that maximum stays
           MAINTAIN,   // does not fail, but shares wires with one that does
           FALLBACK,   // out of iterations or attempts; it goes back to budgets that worked
           IGNORE      // keeps its route
);

/// An arc is the stretch of routing that ends at one input. Its times are slow hot picoseconds, or TIME_UNSET.
struct ARC_INFO {
    /// REROUTE and NO_REROUTE are final.
    enum FILTER_STATE : uint8_t { UNDECIDED, REROUTE, NO_REROUTE };

    int forest_node = QGL_INVALID_ID;
    /// The leaves that share one block pin form a ring.
    int next_same_tlp_node = QGL_INVALID_ID;

    /// The worst over all corners, setup relative to the worst of its clock domain. Slack allocation replaces both by
    /// the arc's own share.
    PICOSECONDS hold_slack = TIME_UNSET;
    PICOSECONDS setup_slack = TIME_UNSET;
    std::optional<TDB_CORNER> hold_corner;
    std::optional<TDB_CORNER> setup_corner;

    VODAZ::DELAY_BUDGET sta_delay;
    VODAZ::DELAY_BUDGET budget;
    VODAZ::DELAY_BUDGET achieved;

    ARC_STATE state = ARC_STATE::INVALID;
    FILTER_STATE filter_state = UNDECIDED;
    uint8_t setup_attempts = 0;
};

constexpr bool is_failing_slack(PICOSECONDS slack)
{
    return slack < 0 && slack != TIME_NO_REQUIREMENT;
}

/// The arcs of one iteration.
class SPAR_ARCS {
public:
    using MAP = std::unordered_map<CDB_ATOM_ITERM*, ARC_INFO>;
    /// The data input of a fabric register is the parent of the register's fanouts, so the leaves are the connections
    /// to reroute. Siblings stand in the order of their logical ports.
    using FOREST = QGL_FOREST<CDB_ATOM_ITERM*>;

    /// In no order.
    const MAP& all() const { return m_arcs; }
    size_t size() const { return m_arcs.size(); }
    ARC_INFO& add(CDB_ATOM_ITERM* iterm, const ARC_INFO& arc);

    /// Null when it is no arc.
    ARC_INFO* find_arc(CDB_ATOM_ITERM* iterm);
    ARC_INFO& arc_of(CDB_ATOM_ITERM* iterm);
    ARC_INFO& arc_at(int node) { return arc_of(m_reroute_forest[node]); }

    FOREST& forest() { return m_reroute_forest; }
    const FOREST& forest() const { return m_reroute_forest; }
    bool is_whole_tree(int node) const
    {
        return m_reroute_forest.is_leaf(node) && m_reroute_forest.parent(node) == FOREST::NONE;
    }
    /// The leaves on the pin of this one, itself first.
    std::vector<int> ring_of(int leaf);
    /// The arcs that are rerouted together with this one, itself included: its tree, or its ring if it is a whole tree.
    std::vector<CDB_ATOM_ITERM*> get_arc_component_iterms(CDB_ATOM_ITERM* iterm);

    /// Puts the arc out of the filters' reach, with those that its new route would change.
    void mark_reroute(CDB_ATOM_ITERM* iterm);

private:
    MAP m_arcs;
    FOREST m_reroute_forest;
};

/// Such as "u|q:D[0] (atom 17)".
std::string iterm_debug_name(const CDB_ATOM_ITERM* iterm);
std::string_view corner_debug_name(std::optional<TDB_CORNER> corner);
