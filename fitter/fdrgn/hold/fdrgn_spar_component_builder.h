#pragma once

#include "fitter/fdrgn/hold/fdrgn_spar_component.h"

#include <unordered_set>

class TDB_EDGE;
struct SPAR_STATE;

/// Cuts the arcs of one iteration into components.
class SPAR_COMPONENT_BUILDER {
public:
    explicit SPAR_COMPONENT_BUILDER(SPAR_STATE& spar);

    bool is_visited(const CDB_ATOM_ITERM* iterm) const { return m_visited.contains(iterm); }
    /// The component of an arc that is not yet visited. All its arcs are then.
    SLACK_ALLOC_COMPONENT build_component(CDB_ATOM_ITERM* seed);

private:
    enum class REACHED : uint8_t { AS_ARC, FORWARD, BACKWARD };

    struct VISIT {
        const TDB_NODE* node;
        REACHED how;
    };

    struct NODE_BUILD_INFO {
        CDB_ATOM_ITERM* arc =
            nullptr;        ///< The input that the node stands for, if that is an arc. Lasts over components.
        int component = -1; ///< The rest holds only for that one.
        int node_id = QGL_INVALID_ID;
        bool reached_forward = false;
        bool reached_backward = false;
        bool is_expanded = false; ///< Its edges are in the graph.

        bool lies_between_arcs() const { return reached_forward && reached_backward; }
    };

    NODE_BUILD_INFO& info_of(const TDB_NODE* node);
    const TDB_NODE* node_of(const CDB_ATOM_ITERM* iterm) const;
    std::vector<VISIT> gather(CDB_ATOM_ITERM* seed);
    void build_graph(SLACK_ALLOC_COMPONENT& component, std::vector<VISIT> queue);
    void examine_neighbor(SLACK_ALLOC_COMPONENT& component, const TDB_EDGE* edge, REACHED how,
                          std::vector<VISIT>& queue);
    SLACK_ALLOC_EDGE arc_edge_data(const SLACK_ALLOC_COMPONENT& component, CDB_ATOM_ITERM* iterm);
    SLACK_ALLOC_EDGE timing_edge_data(const TDB_EDGE* edge) const;

    SPAR_STATE& m_spar;
    std::unordered_set<const CDB_ATOM_ITERM*> m_visited;
    std::vector<NODE_BUILD_INFO> m_node_build_info; ///< By id of the timing node.
    int m_component_count = 0;
};
