#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/preservation/candidates.h"
#include "fitter/fdrgn/preservation/routing.h"
#include "fitter/fdrgn/preservation/routing_networks.h"
#include "fitter/fdrgn/preservation/walks.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/device/dygr_route_info.h"
#include "platform/project/qhd_design.h"
#include "platform/routing/connections.h"

#include <algorithm>

namespace {

void print_network_sizes(std::string_view format, const CDB_RE_ROUTING& routing)
{
    if (fdrgn_debug_level_enabled())
        fdrgn_debug_print(format, bbic_network_of(routing, ROUTING_NETWORK::BLC).size(),
                          bbic_network_of(routing, ROUTING_NETWORK::FCD).size(),
                          bbic_network_of(routing, ROUTING_NETWORK::CRF).size());
}

class CROSS_ROUTING_REMOVER {
public:
    CROSS_ROUTING_REMOVER(CDB_RE_ROUTING& routing, BBIC_ATOM_SET child_boxes)
        : m_routing(routing),
          m_modifier(routing, "remove_cross_partition_routing"),
          m_child_boxes(std::move(child_boxes))
    {
    }

    void visit(const CDB_ATOM_ITERM* iterm)
    {
        const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::LOCAL);
        const CDB_ATOM_NODE* atom = iterm->get_my_node();
        if (!source)
            return;
        if (m_child_boxes.contains(atom))
            remove_way_into_child(source);
        else if (atom->is_box())
            report_way_into_other_box(source->get_my_node(), atom);
        else if (m_child_boxes.contains(source->get_my_node()))
            remove_connectivity_for_iterm(iterm);
    }

private:
    void remove_way_into_child(const CDB_ATOM_OTERM* source)
    {
        const CDB_ATOM_NODE* src_node = source->get_my_node();
        if (!src_node->is_box() && !src_node->is_port()) {
            remove_connectivity_for_oterm(source);
        } else if (std::ranges::none_of(source->fanout(CDB_TRAVERSE::LOCAL), &CDB_ATOM_ITERM::is_global)) {
            MSG_ASSERT(!src_node->is_box());
            MSG_ASSERT(!src_node->is_port());
        }
    }

    void report_way_into_other_box(const CDB_ATOM_NODE* src_node, const CDB_ATOM_NODE* box) const
    {
        if (src_node->is_box() || src_node->is_port())
            fdrgn_debug_print(src_node->is_box() ? "Found box -> box connection %d -> %d (%s -> %s)"
                                                 : "Found port -> box connection %d -> %d (%s -> %s)",
                              index_of(src_node->get_id()), index_of(box->get_id()), src_node->get_string_hpath(),
                              box->get_string_hpath());
        MSG_ASSERT_TEXT(!m_child_boxes.contains(src_node), "!modifiable_children.exists( src_node )");
    }

    /// Leaves only the branches to preserved sinks.
    void remove_connectivity_for_oterm(const CDB_ATOM_OTERM* source)
    {
        std::unordered_set<CDB_ATOM_LOGICAL_PORT> preserved;
        for (const CDB_ATOM_ITERM* sink : route_sinks_of(source))
            if (!sink->get_my_node()->is_modifiable())
                preserved.insert(sink);

        const RECORD_ID top = m_routing.find_through_register(source);
        if (top == RECORD_ID::NONE)
            return;
        for (RECORD_ID leaf : m_routing.leaves(top))
            if (m_routing.is_sink(leaf) && !preserved.contains(m_routing.get_port(leaf)))
                m_modifier.erase_leaf(leaf);
    }

    /// Back to the first fork, or to where the branch leaves the clock network.
    void remove_connectivity_for_iterm(const CDB_ATOM_ITERM* iterm)
    {
        RECORD_ID id = m_routing.find(iterm);
        while (id != RECORD_ID::NONE && m_routing.get_child_count(id) == 0 && !is_stop(id))
            m_modifier.erase(std::exchange(id, m_routing.get_parent(id)));
    }

    bool is_stop(RECORD_ID id) const
    {
        if (!m_routing.is_element(id))
            return false;
        const DEVICE_ELEMENT kind = m_routing.get_dygr_route_info().get_dev_element_from_gid(m_routing.get_gid(id));
        return kind == DEVICE_ELEMENT::SPINE_TAP || kind == DEVICE_ELEMENT::CLOCK_SECTOR_MUX;
    }

    const CDB_RE_ROUTING& m_routing;
    CDB_RE_ROUTING_MODIFIER m_modifier;
    BBIC_ATOM_SET m_child_boxes;
};

} // namespace

void remove_cross_partition_routing()
{
    GEN_PROFILE_SCOPE scope("FDRGN", "remove_cross_partition_routing");
    const std::vector<QHD_PARTITION*> work = bbic_reopened_parents();
    if (work.empty())
        return;
    MSG_ASSERT(work.size() == 1U);
    const QHD_PARTITION& parent = *work.front();
    if (!parent.has_routing())
        return;

    BBIC_ATOM_SET child_boxes;
    for (const QHD_PARTITION* child : bbic_children_of_reopened_parents())
        child_boxes.insert(child->get_netlist()->get_parent_blackbox());

    CDB_RE_ROUTING& routing = *parent.get_routing();
    print_network_sizes("BEFORE: blc=%u, fcd=%u, crf=%u", routing);
    CROSS_ROUTING_REMOVER remover(routing, std::move(child_boxes));
    for (const CDB_ATOM_NODE* atom : parent.get_netlist()->nodes(CDB_TRAVERSE::LOCAL))
        for (const CDB_ATOM_ITERM* iterm : atom->iterms())
            remover.visit(iterm);
    print_network_sizes("AFTER: blc=%u, fcd=%u, crf=%u", routing);
}
