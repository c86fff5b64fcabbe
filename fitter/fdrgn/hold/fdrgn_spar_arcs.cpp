#include "fitter/fdrgn/hold/fdrgn_spar_arcs.h"

#include "platform/core/internal_error.h"
#include "platform/core/sprintf.h"
#include "platform/netlist/cdb_atom_node.h"

ARC_INFO& SPAR_ARCS::add(CDB_ATOM_ITERM* iterm, const ARC_INFO& arc)
{
    const auto inserted = m_arcs.emplace(iterm, arc);
    MSG_ASSERT(inserted.second);
    return inserted.first->second;
}

ARC_INFO* SPAR_ARCS::find_arc(CDB_ATOM_ITERM* iterm)
{
    const auto found = m_arcs.find(iterm);
    return found == m_arcs.end() ? nullptr : &found->second;
}

ARC_INFO& SPAR_ARCS::arc_of(CDB_ATOM_ITERM* iterm)
{
    ARC_INFO* arc = find_arc(iterm);
    MSG_ASSERT(arc);
    return *arc;
}

std::vector<int> SPAR_ARCS::ring_of(int leaf)
{
    std::vector<int> ring;
    int node = leaf;
    do {
        ring.push_back(node);
        node = arc_at(node).next_same_tlp_node;
        MSG_ASSERT_TEXT(node != QGL_INVALID_ID, "query_arc->next_same_tlp_node != QGL::INVALID_ID");
    } while (node != leaf);
    return ring;
}

std::vector<CDB_ATOM_ITERM*> SPAR_ARCS::get_arc_component_iterms(CDB_ATOM_ITERM* iterm)
{
    int root = arc_of(iterm).forest_node;
    while (m_reroute_forest.parent(root) != FOREST::NONE)
        root = m_reroute_forest.parent(root);

    std::vector<CDB_ATOM_ITERM*> iterms;
    for (int node : is_whole_tree(root) ? ring_of(root) : m_reroute_forest.preorder(root))
        iterms.push_back(m_reroute_forest[node]);
    return iterms;
}

void SPAR_ARCS::mark_reroute(CDB_ATOM_ITERM* iterm)
{
    ARC_INFO* this_arc = &arc_of(iterm);
    MSG_ASSERT(this_arc->filter_state != ARC_INFO::NO_REROUTE);
    if (std::exchange(this_arc->filter_state, ARC_INFO::REROUTE) == ARC_INFO::REROUTE)
        return;

    const int node = this_arc->forest_node;
    if (m_reroute_forest.is_leaf(node)) {
        for (int sharer : ring_of(node)) {
            ARC_INFO* next_arc = &arc_at(sharer);
            MSG_ASSERT(next_arc->filter_state != ARC_INFO::NO_REROUTE);
            next_arc->filter_state = ARC_INFO::REROUTE;
        }
    }
    for (int above = m_reroute_forest.parent(node); above != FOREST::NONE; above = m_reroute_forest.parent(above)) {
        ARC_INFO* parent_arc = &arc_at(above);
        MSG_ASSERT(parent_arc->filter_state != ARC_INFO::NO_REROUTE);
        if (std::exchange(parent_arc->filter_state, ARC_INFO::REROUTE) == ARC_INFO::REROUTE)
            break;
    }
}

std::string iterm_debug_name(const CDB_ATOM_ITERM* iterm)
{
    if (!iterm)
        return "(null)";
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    return stl_sprintf("%s:%s[%d] (atom %u)", atom->is_live() ? atom->get_string_hpath() : "(deleted atom)",
                       iterm->get_wysiwyg_port_name(), iterm->get_literal_index(), index_of(atom->get_id()));
}

std::string_view corner_debug_name(std::optional<TDB_CORNER> corner)
{
    return corner ? FDI_TIMING_MODEL::get_timing_model(*corner).name : "<invalid>";
}
