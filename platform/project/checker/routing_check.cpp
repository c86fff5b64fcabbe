#include "platform/project/checker/block_wiring.h"
#include "platform/routing/cdb_re_routing.h"

#include <unordered_map>
#include <unordered_set>

namespace {

/// Sends each driver's signal down its tree, as the silicon would, and compares what arrives with the netlist.
class ROUTING_CHECK {
public:
    ROUTING_CHECK(CHECKED_DESIGN& design, const CDB_RE_ROUTING& routing)
        : m_design(design), m_graph(design.get_graph()), m_routing(routing)
    {
        for (const CDB_ATOM_NODE* atom : design.get_atoms())
            if (atom->is_route_register() && atom->is_placed())
                m_registers.emplace(atom->get_location_index(), atom);
    }

    void run()
    {
        for (size_t index = 0; index < m_routing.capacity(); ++index) {
            const RECORD_ID record{static_cast<int32_t>(index)};
            if (m_routing.is_live(record) && m_routing.get_parent(record) == RECORD_ID::NONE)
                check_tree(record);
        }
        if (m_design.must_be_routed())
            for (const CDB_ATOM_NODE* atom : m_design.get_atoms())
                check_is_routed(atom);
    }

private:
    struct STEP {
        RECORD_ID record;
        GID from; ///< NONE below the root and below a virtual record.
        const CDB_ATOM_OTERM* signal;
        bool has_gap;
    };

    /// A register that has no site yet lets the signal pass. A ring of such registers has no source.
    const CDB_ATOM_OTERM* source_of(const CDB_ATOM_ITERM* iterm) const
    {
        const CDB_ATOM_OTERM* source = iterm ? iterm->get_source() : nullptr;
        for (size_t steps = 0; source && steps <= m_design.get_atoms().size(); ++steps) {
            const CDB_ATOM_NODE* atom = source->get_my_node();
            if (!atom->is_route_register() || atom->is_placed())
                return source;
            source = atom->get_source_of(INPUT_PORT::D);
        }
        return nullptr;
    }

    void check_tree(RECORD_ID root)
    {
        m_net = m_routing.is_port(root) ? m_design.get_top().find_oterm(m_routing.get_port(root)) : nullptr;
        if (!m_net)
            return m_design.report("the tree at record {} is stale: it starts at no output of the design",
                                   format_as(root));
        if (!m_nets.insert(m_net).second)
            m_design.report("{} has two trees", m_net);
        for (const RECORD_ID child : m_routing.children(root))
            if (m_routing.is_element(child) && !checker_pin_serves(m_design, m_routing.get_gid(child), m_net))
                m_design.report("the route of {} starts at {}, which is not its pin", m_net, m_routing.get_gid(child));

        m_has_sink = false;
        push_children({root, GID::NONE, m_net, false});
        while (!m_pending.empty()) {
            const STEP step = m_pending.back();
            m_pending.pop_back();
            if (m_routing.is_element(step.record))
                visit_element(step);
            else if (m_routing.is_port(step.record))
                visit_sink(step);
            else
                push_children({step.record, GID::NONE, step.signal, true});
        }
        if (!m_has_sink)
            m_design.report("the tree of {} is stale: it reaches no input", m_net);
    }

    void push_children(const STEP& above)
    {
        for (RECORD_ID child = m_routing.get_first_child(above.record); child != RECORD_ID::NONE;
             child = m_routing.get_next_sibling(child))
            m_pending.push_back({child, above.from, above.signal, above.has_gap});
    }

    void visit_element(const STEP& step)
    {
        const GID gid = m_routing.get_gid(step.record);
        if (!m_graph.contains(gid))
            return m_design.report("the route of {} uses {}, which the device does not have", m_net, gid);
        if (const auto [user, is_first] = m_users.emplace(gid, m_net); !is_first)
            m_design.report("short: {} is used by {} and by {}", gid, user->second, m_net);
        if (step.from != GID::NONE && m_graph.get_top_level_graph_from_edge(step.from, gid) == GRAPH_TYPE::FULL)
            m_design.report("the route of {} steps from {} to {}, which is no edge", m_net, step.from, gid);
        check_fanout_limit(step.record, gid);
        push_children({step.record, gid, pass_register(gid, step.signal), step.has_gap});
    }

    void check_fanout_limit(RECORD_ID record, GID gid)
    {
        const int limit = m_graph.get_element(gid).get_fanout_limit();
        if (m_routing.get_child_count(record) <= limit)
            return;
        int used = 0;
        for (const RECORD_ID child : m_routing.children(record))
            if (m_graph.get_top_level_graph_from_edge(gid, m_routing.get_gid(child)) == GRAPH_TYPE::GENERAL_FABRIC)
                ++used;
        if (used > limit)
            m_design.report("{} drives {} elements of {}; its fanout limit is {}", gid, used, m_net, limit);
    }

    /// The signal that leaves an element.
    const CDB_ATOM_OTERM* pass_register(GID gid, const CDB_ATOM_OTERM* signal)
    {
        const auto found = m_registers.find(gid);
        if (found == m_registers.end())
            return signal;
        const CDB_ATOM_NODE* reg = found->second;
        const CDB_ATOM_OTERM* wanted = source_of(reg->get_input_term_by_type(INPUT_PORT::D));
        if (wanted != signal)
            m_design.report("fabric register {} is off its route: {} carries {}, not {}", reg, gid, signal, wanted);
        m_has_sink = true;
        return reg->get_output_term_by_type(OUTPUT_PORT::Q);
    }

    void visit_sink(const STEP& step)
    {
        m_has_sink = true;
        const CDB_ATOM_ITERM* sink = m_design.get_top().find_iterm(m_routing.get_port(step.record));
        if (!sink || m_routing.get_child_count(step.record) > 0)
            return m_design.report("the tree of {} has a stale leaf: it is no input of the design", m_net);
        if (!m_sinks.emplace(sink, step.has_gap).second)
            m_design.report("{} ends two routes", sink);

        if (!source_of(sink) || checker_is_wired_inside(m_design, sink))
            m_design.report("the tree of {} has a stale leaf: {} takes no route", m_net, sink);
        else if (source_of(sink) != step.signal)
            m_design.report("{} should get {}, but its route brings {}", sink, source_of(sink), step.signal);
        else if (!m_routing.is_virtual(m_routing.get_parent(step.record)) &&
                 !checker_pin_serves(m_design, step.from, sink))
            m_design.report("the route to {} ends at {}, which is not its pin", sink, step.from);
    }

    // The ports of the device lie outside the routing graph.
    bool takes_route(const CDB_ATOM_ITERM* iterm) const
    {
        const CDB_ATOM_NODE* atom = iterm->get_my_node();
        if (!atom->is_placed() || atom->is_port() || (atom->is_route_register() && iterm->is_used_as(INPUT_PORT::D)))
            return false;
        const CDB_ATOM_OTERM* source = source_of(iterm);
        return source && !source->get_my_node()->is_port() && !checker_is_wired_inside(m_design, iterm);
    }

    void check_is_routed(const CDB_ATOM_NODE* atom)
    {
        if (atom->is_route_register() && atom->is_placed() && !m_users.contains(atom->get_location_index()))
            m_design.report("fabric register {} is off its route: nothing uses {}", atom, atom->get_location_index());
        for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
            const auto found = m_sinks.find(iterm);
            if (found == m_sinks.end() ? takes_route(iterm) : found->second)
                m_design.report("open: no complete route leads from {} to {}", source_of(iterm), iterm);
        }
    }

    CHECKED_DESIGN& m_design;
    const DYGR_ROUTE_INFO& m_graph;
    const CDB_RE_ROUTING& m_routing;
    std::unordered_map<GID, const CDB_ATOM_NODE*> m_registers;

    std::unordered_set<const CDB_ATOM_OTERM*> m_nets;
    std::unordered_map<GID, const CDB_ATOM_OTERM*> m_users;
    std::unordered_map<const CDB_ATOM_ITERM*, bool> m_sinks; ///< Whether the route to it has a gap.

    // The tree that is being walked
    const CDB_ATOM_OTERM* m_net = nullptr;
    std::vector<STEP> m_pending;
    bool m_has_sink = false;
};

} // namespace

void checker_check_routing(CHECKED_DESIGN& design, const CDB_RE_ROUTING& routing)
{
    ROUTING_CHECK(design, routing).run();
}
