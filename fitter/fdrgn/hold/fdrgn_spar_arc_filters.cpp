#include "fitter/fdrgn/hold/fdrgn_spar_arc_filters.h"

#include "fitter/fdrgn/hold/fdrgn_spar_component.h"
#include "fitter/fdrgn/hold/fdrgn_spar_state.h"
#include "platform/core/internal_error.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/routing/cdb_chip_db_entry.h"

namespace {

/// Looks through one bypassed register.
const CDB_ATOM_NODE* driver_atom_of(const CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_NODE* driver = iterm->get_source()->get_my_node();
    if (!CUT_HIPI_UTIL::is_ff_bypassed(driver))
        return driver;
    const CDB_ATOM_ITERM* data = driver->get_input_term_by_type(INPUT_PORT::D);
    if (data && data->get_source())
        return data->get_source()->get_my_node();
    fdrgn_debug_print(data ? "No source oterm for DB_DATA_IN of atom %s" : "No DB_DATA_IN iterm for atom %s",
                      driver->get_string_hpath());
    return driver;
}

class ARC_FILTERS {
public:
    ARC_FILTERS(SPAR_STATE& spar, SLACK_ALLOC_COMPONENT& component)
        : m_spar(spar), m_arcs(spar.arcs), m_forest(spar.arcs.forest()), m_component(component)
    {
    }

    /// A setup failure that the last iteration did not cause is not for hold repair to mend.
    void filter_untouched_last_iteration()
    {
        for (const int id : m_component.arc_edges()) {
            const SLACK_ALLOC_EDGE& edge = m_component.edge(id);
            if (edge.initial[SETUP_SIDE] >= 0 || edge.initial[HOLD_SIDE] < 0)
                continue;
            const ARC_INFO* last = m_spar.history.find_arc_in_iteration(edge.iterm, m_spar.iteration - 1);
            if ((!last || last->state == ARC_STATE::IGNORE) && try_filter_edge(id))
                trace("  Filtered %s: untouched last iteration", edge);
        }
    }

    /// These would get a window too narrow to hit.
    void filter_dual_critical_arcs()
    {
        m_component.trace("Filtering for dual critical arcs");
        for (const int id : m_component.arc_edges()) {
            const SLACK_ALLOC_EDGE& edge = m_component.edge(id);
            if (edge.initial[SETUP_SIDE] == TIME_UNSET || edge.initial[HOLD_SIDE] == TIME_UNSET)
                return;
            const PICOSECONDS setup = edge.current[SETUP_SIDE];
            const PICOSECONDS hold = edge.current[HOLD_SIDE];
            if (int64_t{setup} + hold < m_spar.settings.dual_critical_slack_threshold && try_filter_edge(id))
                trace(" Filtered %s: dual critical, setup slack %d, hold slack %d", edge, setup, hold);
        }
    }

    /// A fabric register that fails on both sides has no better site to go to.
    void filter_bridge_hipis(SLACK_SIDE side)
    {
        m_component.trace("Filtering for bridge hipis");
        for (const int id : m_component.arc_edges()) {
            const SLACK_ALLOC_EDGE& edge = m_component.edge(id);
            const int parent = m_forest.parent(m_arcs.arc_of(edge.iterm).forest_node);
            if (!edge.fails(side) || parent == QGL_INVALID_ID)
                continue;
            const int parent_edge_id = m_component.component_edge_of_iterm(m_forest[parent]);
            if (parent_edge_id != QGL_INVALID_ID && m_component.edge(parent_edge_id).fails(side) &&
                try_filter_edge(parent_edge_id))
                trace(" Filtered %s: bridge hipi", edge);
        }
    }

    /// Between neighbouring blocks the next slower route is much slower.
    void filter_delay_chasm()
    {
        m_component.trace("Filtering for delay chasm");
        for (const int id : m_component.arc_edges()) {
            const SLACK_ALLOC_EDGE& edge = m_component.edge(id);
            const ARC_INFO& arc = m_arcs.arc_of(edge.iterm);
            if (!m_arcs.is_whole_tree(arc.forest_node))
                continue;
            const DYGR_PLACE_BLOCK* src_place_blk = block_of(edge.iterm->get_source()->get_my_node());
            const DYGR_PLACE_BLOCK* dest_place_blk = block_of(edge.iterm->get_my_node());
            MSG_ASSERT(src_place_blk);
            MSG_ASSERT(dest_place_blk);
            const int dx = std::abs(src_place_blk->x - dest_place_blk->x);
            if (src_place_blk->y == dest_place_blk->y && dx <= 1 && try_filter_edge(id))
                trace("  Filtered %s: dy=0, dx=%d, hipis=%s, setup slack %d", edge, dx, "false", arc.setup_slack);
        }
    }

    /// It is worked out only when it is needed, since most groups are filtered without a look at it.
    void update_coverage(SLACK_SIDE side)
    {
        if (!std::exchange(m_is_coverage_current[side], true))
            m_component.update_coverage(side);
    }

private:
    /// Tells whether the arc is filtered afterwards. A refusal changes nothing.
    bool try_filter_edge(int id)
    {
        const ARC_INFO& arc = m_arcs.arc_of(m_component.edge(id).iterm);
        if (arc.filter_state != ARC_INFO::UNDECIDED)
            return arc.filter_state == ARC_INFO::NO_REROUTE;
        const std::vector<int> group = group_of(arc.forest_node);
        if (std::ranges::any_of(group, [this](int node) { return is_needed(node); }) || covers_itself(group))
            return false;

        for (const int node : group) {
            m_arcs.arc_at(node).filter_state = ARC_INFO::NO_REROUTE;
            if (SLACK_ALLOC_EDGE* edge = edge_of(node))
                edge->is_filtered = true;
            m_component.trace("  Filtered edge %d", m_component.component_edge_of_iterm(m_forest[node]));
        }
        m_is_coverage_current = {};
        return true;
    }

    /// The nodes that keep their wires if this one does, in ascending order.
    std::vector<int> group_of(int node)
    {
        std::vector<int> group = m_forest.is_leaf(node) ? m_arcs.ring_of(node) : m_forest.preorder(node);
        std::ranges::sort(group);
        for (int above = m_forest.parent(node); above != QGL_INVALID_ID && has_nothing_else_to_reroute(above, group);
             above = m_forest.parent(above))
            group.insert(std::ranges::lower_bound(group, above), above);
        return group;
    }

    bool has_nothing_else_to_reroute(int parent, const std::vector<int>& group)
    {
        const ARC_INFO* parent_arc = &m_arcs.arc_at(parent);
        if (parent_arc->filter_state == ARC_INFO::REROUTE)
            return false;
        MSG_ASSERT(parent_arc->filter_state == ARC_INFO::UNDECIDED);
        for (int child = m_forest.first_child(parent); child != QGL_INVALID_ID; child = m_forest.next_sibling(child)) {
            const ARC_INFO* child_arc = &m_arcs.arc_at(child);
            MSG_ASSERT(child_arc->filter_state != ARC_INFO::REROUTE);
            if (child_arc->filter_state == ARC_INFO::UNDECIDED && !std::ranges::binary_search(group, child))
                return false;
        }
        return true;
    }

    bool is_needed(int node)
    {
        const ARC_INFO::FILTER_STATE state = m_arcs.arc_at(node).filter_state;
        return state == ARC_INFO::REROUTE || (state == ARC_INFO::UNDECIDED && fails_with_cover(node, false));
    }

    /// Whether a failing branch leads back into the logic that drives its tree, so that its cover is the tree itself.
    bool covers_itself(const std::vector<int>& group)
    {
        const CDB_ATOM_NODE* driver = nullptr;
        for (const int node : group) {
            if (m_forest.parent(node) == QGL_INVALID_ID && m_arcs.arc_at(node).filter_state == ARC_INFO::UNDECIDED &&
                fails_with_cover(node, true))
                driver = driver_atom_of(m_forest[node]);
        }
        return driver && !driver->is_ff() && std::ranges::any_of(group, [&](int node) {
                   return m_forest.is_leaf(node) && m_forest[node]->get_my_node() == driver &&
                          fails_with_cover(node, true);
               });
    }

    /// Whether there is a side on which the arc fails and is covered, or fails and is not.
    bool fails_with_cover(int node, bool is_covered)
    {
        const SLACK_ALLOC_EDGE* edge = edge_of(node);
        for (const SLACK_SIDE side : {HOLD_SIDE, SETUP_SIDE}) {
            if (!edge || !edge->fails(side))
                continue;
            update_coverage(side);
            if (edge->is_covered[side] == is_covered)
                return true;
        }
        return false;
    }

    /// Null for an arc at which the timer has cut a loop.
    SLACK_ALLOC_EDGE* edge_of(int node) const
    {
        const int id = m_component.component_edge_of_iterm(m_forest[node]);
        return id == QGL_INVALID_ID ? nullptr : &m_component.edge(id);
    }

    const DYGR_PLACE_BLOCK* block_of(const CDB_ATOM_NODE* atom) const
    {
        return m_spar.chip.get_device().get_place_info().get_block(atom->get_location_index());
    }

    void trace(std::string_view format, const SLACK_ALLOC_EDGE& edge, const auto&... arguments) const
    {
        if (m_component.is_traced())
            m_component.trace(format, iterm_debug_name(edge.iterm), arguments...);
    }

    SPAR_STATE& m_spar;
    SPAR_ARCS& m_arcs;
    const SPAR_ARCS::FOREST& m_forest;
    SLACK_ALLOC_COMPONENT& m_component;
    std::array<bool, 2> m_is_coverage_current{};
};

} // namespace

void filter_arcs(SPAR_STATE& spar, SLACK_ALLOC_COMPONENT& component)
{
    ARC_FILTERS filters(spar, component);
    if (spar.iteration > 0)
        filters.filter_untouched_last_iteration();
    filters.filter_dual_critical_arcs();
    filters.filter_bridge_hipis(HOLD_SIDE);
    filters.filter_delay_chasm();
    filters.update_coverage(HOLD_SIDE);
    filters.update_coverage(SETUP_SIDE);
}
