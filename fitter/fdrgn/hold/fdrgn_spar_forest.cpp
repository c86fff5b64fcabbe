#include "fitter/fdrgn/hold/fdrgn_spar_forest.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/hold/fdrgn_spar_failing_arcs.h"
#include "platform/core/profiler.h"
#include "platform/device/dev_device.h"
#include "platform/engines/editor/vcm_util.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>

namespace {

using FOREST = SPAR_ARCS::FOREST;

bool by_logical_port(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b)
{
    return CDB_ATOM_LOGICAL_PORT(a) < CDB_ATOM_LOGICAL_PORT(b);
}

class FOREST_BUILDER {
public:
    explicit FOREST_BUILDER(SPAR_STATE& spar)
        : m_spar(spar), m_arcs(spar.arcs), m_forest(spar.arcs.forest()), m_routing(spar.chip.get_routing())
    {
    }

    void add_failing_arc(CDB_ATOM_ITERM* iterm)
    {
        const ARC_INFO& arc = m_arcs.arc_of(iterm);
        print_arc("failing", iterm, arc);
        if (arc.forest_node == QGL_INVALID_ID)
            add_trees_of(iterm);
        if (arc.hold_slack < 0 || arc.hold_slack == TIME_UNSET)
            add_sinks_below(fork_before_source_register(iterm));
        if (m_spar.rips_up_lab_lines())
            add_sinks_below(shared_lab_line(iterm));
    }

    void link_shared_tlp_rings()
    {
        for (const int leaf : m_forest.leaves()) {
            if (m_arcs.arc_at(leaf).next_same_tlp_node != QGL_INVALID_ID)
                continue;
            int next = leaf;
            for (CDB_ATOM_ITERM* sharer : VCM_UTIL::get_shared_tlp_iterms(m_forest[leaf], m_routing)) {
                ARC_INFO& arc = m_arcs.arc_of(sharer);
                arc.next_same_tlp_node = std::exchange(next, arc.forest_node);
            }
            m_arcs.arc_at(leaf).next_same_tlp_node = next;
        }
    }

private:
    /// The editor gives whole trees, and the same whichever member is asked: merging is adding those that are new.
    void add_trees_of(CDB_ATOM_ITERM* iterm)
    {
        FOREST trees = m_spar.vcm.get_iterm_forest_for_reroute_with_shared_tlp_iterms(iterm);
        trees.sort(by_logical_port);
        for (const int root : trees.roots()) {
            const auto [entry, is_new] = m_roots.try_emplace(trees[root]);
            if (!is_new)
                continue;
            const auto following = std::next(entry);
            entry->second =
                copy_tree(trees, root, FOREST::NONE, following == m_roots.end() ? FOREST::NONE : following->second);
        }
    }

    int copy_tree(const FOREST& trees, int top, int parent, int before = FOREST::NONE)
    {
        CDB_ATOM_ITERM* iterm = trees[top];
        ARC_INFO* arc = m_arcs.find_arc(iterm);
        if (!arc) {
            arc = &add_affected_arc(m_spar, iterm);
            print_arc("affected", iterm, *arc);
        }
        arc->forest_node = m_forest.add_child(parent, iterm, before);
        for (const int child : trees.children(top))
            copy_tree(trees, child, arc->forest_node);
        return arc->forest_node;
    }

    void add_sinks_below(RECORD_ID record)
    {
        if (record == RECORD_ID::NONE)
            return;
        for (const RECORD_ID leaf : m_routing.leaves(record)) {
            if (CDB_ATOM_ITERM* sink = m_routing.get_iterm(leaf); sink && !m_arcs.find_arc(sink))
                add_trees_of(sink);
        }
    }

    /// A register on the mux in front of a pin leaves no room for a detour behind it. It has to move up its route,
    /// which it shares with whatever else hangs on the line before it.
    RECORD_ID fork_before_source_register(const CDB_ATOM_ITERM* iterm) const
    {
        const CDB_ATOM_NODE* source = iterm->get_source()->get_my_node();
        const DEVICE_ELEMENT site = m_spar.chip.get_device().get_element_enum(source->get_location_index());
        const CDB_ATOM_ITERM* data = source->get_input_term_by_type(INPUT_PORT::D);
        if (!data || (site != DEVICE_ELEMENT::BLOCK_INPUT_HIPI && site != DEVICE_ELEMENT::LAB_RE))
            return RECORD_ID::NONE;
        const RECORD_ID line = parent_of(m_routing.find_through_register(data));
        return is_fork(line) ? line : RECORD_ID::NONE;
    }

    /// The line feeds the pin directly, or over one mux.
    RECORD_ID shared_lab_line(const CDB_ATOM_ITERM* iterm) const
    {
        const RECORD_ID feeder = parent_of(parent_of(m_routing.find(iterm)));
        for (const RECORD_ID record : {feeder, parent_of(feeder)}) {
            if (is_fork(record) &&
                m_spar.chip.get_device().get_element_enum(m_routing.get_gid(record)) == DEVICE_ELEMENT::LAB_LINE)
                return record;
        }
        return RECORD_ID::NONE;
    }

    RECORD_ID parent_of(RECORD_ID record) const
    {
        return record == RECORD_ID::NONE ? record : m_routing.get_parent(record);
    }

    bool is_fork(RECORD_ID record) const { return record != RECORD_ID::NONE && m_routing.get_child_count(record) > 1; }

    void print_arc(std::string_view kind, const CDB_ATOM_ITERM* iterm, const ARC_INFO& arc) const
    {
        if (m_spar.settings.debug)
            fdrgn_debug_print("IRSPAR: visiting %s iterm %s with STA delays min=%d max=%d scaled slacks hold=%d (%s) "
                              "setup=%d (%s) state %s",
                              kind, iterm_debug_name(iterm), arc.sta_delay.min, arc.sta_delay.max, arc.hold_slack,
                              corner_debug_name(arc.hold_corner), arc.setup_slack, corner_debug_name(arc.setup_corner),
                              enum_name(arc.state));
    }

    SPAR_STATE& m_spar;
    SPAR_ARCS& m_arcs;
    FOREST& m_forest;
    const CDB_RE_ROUTING& m_routing;
    std::map<CDB_ATOM_LOGICAL_PORT, int> m_roots;
};

} // namespace

void build_reroute_forest(SPAR_STATE& spar)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Gather all affected arcs and build rerouting forest");
    if (spar.settings.debug)
        fdrgn_debug_print("IRSPAR: have %d failing arcs", spar.arcs.size());

    std::vector<CDB_ATOM_ITERM*> failing;
    for (const auto& [iterm, arc] : spar.arcs.all())
        failing.push_back(iterm);
    std::ranges::sort(failing, by_logical_port);

    FOREST_BUILDER builder(spar);
    for (CDB_ATOM_ITERM* iterm : failing)
        builder.add_failing_arc(iterm);
    builder.link_shared_tlp_rings();

    if (spar.settings.debug)
        fdrgn_debug_print("IRSPAR: have %d total affected arcs", spar.arcs.size());
}
