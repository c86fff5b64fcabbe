#include "platform/timing/tdb_netlist.h"

#include "platform/core/internal_error.h"
#include "platform/netlist/cdb_atom_blackbox.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_observer.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/timing/sta_min_periods.h"
#include "platform/timing/tdb_wire_annotator.h"

namespace {

using NODE = TDB_NODE::KIND;

/// The atoms that something has happened to, each once and in the order of their first change.
class CHANGED_ATOMS {
public:
    void add(CDB_ATOM_NODE& atom)
    {
        const size_t id = index_of(atom.get_id());
        if (id >= m_is_listed.size())
            m_is_listed.resize(2 * id + 1);
        if (!m_is_listed[id])
            m_atoms.push_back(&atom);
        m_is_listed[id] = true;
    }
    bool empty() const { return m_atoms.empty(); }
    const std::vector<CDB_ATOM_NODE*>& get() const { return m_atoms; }
    std::vector<CDB_ATOM_NODE*> take()
    {
        for (const CDB_ATOM_NODE* atom : m_atoms)
            m_is_listed[index_of(atom->get_id())] = false;
        return std::exchange(m_atoms, {});
    }

private:
    std::vector<CDB_ATOM_NODE*> m_atoms;
    std::vector<bool> m_is_listed;
};

/// The graph, delays and times of one design, and the changes that they have not seen yet.
class TIMED_DESIGN : private CDB_OBSERVER {
public:
    TIMED_DESIGN(const SDC_CONSTRAINTS& constraints, const TDB_CORNER_MANAGER& corners, const TDB_BORROW_DB& borrow)
        : m_analysis(m_graph, constraints, corners, borrow), m_min_periods(m_analysis, corners)
    {
        const CDB_CHIP_DB_ENTRY* chip = CDB_CHIP_DB_ENTRY::get();
        if (!chip || !chip->get_atom_netlist())
            return;
        m_top = chip->get_atom_netlist();
        m_wires.emplace(m_graph, *chip);
        const std::vector<CDB_ATOM_NODE*> atoms = m_top->nodes();
        m_graph.update_atoms(atoms);
        m_graph.levelize();
        for (const CDB_ATOM_NODE* atom : atoms)
            m_wires->mark_inputs(*atom);
        m_wires->annotate();
        m_graph.set_listener(&m_analysis);
    }

    /// Its pointers may dangle: only a new one can go on.
    bool is_obsolete() const { return m_is_obsolete; }
    STA_ANALYSIS& get_analysis() { return m_analysis; }
    STA_MIN_PERIODS& get_min_periods() { return m_min_periods; }

    void catch_up()
    {
        if (!m_wires || (m_edited.empty() && m_moved.empty() && !m_wires->has_marked_nets()))
            return;
        note_sinks_behind_boundaries();
        const std::vector<CDB_ATOM_NODE*> drivers = m_drivers.take();
        const std::vector<CDB_ATOM_NODE*> edited = m_edited.take();
        const std::vector<CDB_ATOM_NODE*> left_behind = route_registers_before(edited);
        m_graph.update_atoms(edited);
        if (m_graph.levelize())
            m_analysis.reset();

        for (const CDB_ATOM_NODE* atom : edited) {
            m_analysis.mark_atom(*atom);
            m_wires->mark_inputs(*atom);
            m_wires->mark_location(atom->get_location_index());
        }
        for (const CDB_ATOM_NODE* atom : drivers)
            m_wires->mark_fanout(*atom);
        for (const CDB_ATOM_NODE* atom : left_behind)
            m_wires->mark_inputs(*atom);
        mark_moves();
        m_wires->annotate();
    }

    void clear_delay_overrides()
    {
        for (TDB_EDGE* edge : m_graph.edges())
            if (TDB_GRAPH::drop_override(*edge))
                m_edited.add(*edge->get_dst_node()->get_atom());
    }

    void mark_borrower(ATOM_ID id)
    {
        if (CDB_ATOM_NODE* atom = m_top ? m_top->get_atom_by_id(id) : nullptr)
            m_analysis.mark_atom(*atom);
    }

private:
    /// The two sides of a boundary find each other by name, so any change to one may give new sources to the inputs
    /// behind the box or behind its ports.
    void note_sinks_behind_boundaries()
    {
        std::vector<const CDB_ATOM_NODE*> boxes;
        for (const CDB_ATOM_NODE* atom : m_edited.get()) {
            const CDB_ATOM_NODE* box = atom->is_box() ? atom : atom->get_parent_netlist()->get_parent_blackbox();
            if (atom->is_hierarchy_boundary() && box && std::find(boxes.begin(), boxes.end(), box) == boxes.end())
                boxes.push_back(box);
        }
        for (const CDB_ATOM_NODE* box : boxes) {
            for (const CDB_ATOM_OTERM* output : box->oterms())
                note_sinks_of(output);
            for (const CDB_ATOM_ITERM* input : box->iterms())
                note_sinks_of(cdb_hier_get_equivalent_oterm(input));
        }
    }

    void note_sinks_of(const CDB_ATOM_OTERM* boundary)
    {
        if (!boundary)
            return;
        for (const CDB_ATOM_ITERM* sink : boundary->fanout())
            if (!m_graph.is_connected_as_in_netlist(*sink))
                m_edited.add(*sink->get_my_node());
    }

    /// As the graph still has them. When a register loses a sink, the segments of the others may change.
    std::vector<CDB_ATOM_NODE*> route_registers_before(const std::vector<CDB_ATOM_NODE*>& atoms) const
    {
        std::vector<CDB_ATOM_NODE*> registers;
        for (const CDB_ATOM_NODE* atom : atoms)
            for (const TDB_NODE* input : m_graph.nodes_of(atom, NODE::INPUT))
                for (const TDB_EDGE* edge : input->fanin())
                    if (edge->get_src_node()->get_atom()->is_route_register())
                        registers.push_back(edge->get_src_node()->get_atom());
        return registers;
    }

    void mark_moves()
    {
        for (const CDB_ATOM_NODE* atom : m_moved.take()) {
            for (const TDB_NODE* input : m_graph.nodes_of(atom, NODE::INPUT))
                for (TDB_EDGE* edge : input->fanin())
                    TDB_GRAPH::drop_override(*edge);
            for (const TDB_NODE* output : m_graph.nodes_of(atom, NODE::OUTPUT))
                for (TDB_EDGE* edge : output->fanout())
                    TDB_GRAPH::drop_override(*edge);
            m_wires->mark_inputs(*atom);
            m_wires->mark_fanout(*atom);
            m_wires->mark_location(atom->get_location_index());
        }
        for (const GID location : std::exchange(m_vacated, {}))
            m_wires->mark_location(location);
    }

    bool is_watching() const { return m_wires && !m_is_obsolete; }

    void on_atom_added(CDB_ATOM_NODE& atom) override { on_atom_came_or_went(atom); }
    void on_atom_removed(CDB_ATOM_NODE& atom) override { on_atom_came_or_went(atom); }

    void on_atom_came_or_went(CDB_ATOM_NODE& atom)
    {
        // A whole partition comes or goes with its box.
        m_is_obsolete |= atom.is_box() && atom.as_box()->get_child_netlist();
        on_atom_changed(atom);
    }

    void on_atom_changed(CDB_ATOM_NODE& atom) override
    {
        if (!is_watching())
            return;
        m_edited.add(atom);
        m_drivers.add(atom);
    }

    void on_atom_moved(CDB_ATOM_NODE& atom, GID old_location) override
    {
        if (!is_watching())
            return;
        m_moved.add(atom);
        if (old_location != GID::NONE)
            m_vacated.insert(old_location);
    }

    void on_connection_changed(CDB_ATOM_ITERM& iterm, CDB_ATOM_OTERM*) override
    {
        if (is_watching())
            m_edited.add(*iterm.get_my_node());
    }

    void on_routing_changed(const CDB_ATOM_LOGICAL_PORT& root) override
    {
        if (is_watching())
            m_wires->mark_net(root);
    }

    void on_design_replaced() override { m_is_obsolete = true; }

    const CDB_ATOM_NETLIST* m_top = nullptr;
    TDB_GRAPH m_graph;
    std::optional<TDB_WIRE_ANNOTATOR> m_wires; ///< None without a design.
    STA_ANALYSIS m_analysis;
    STA_MIN_PERIODS m_min_periods;
    CHANGED_ATOMS m_edited;
    CHANGED_ATOMS m_drivers; ///< Those of the edited atoms whose outgoing wires may be timed differently too.
    CHANGED_ATOMS m_moved;
    std::unordered_set<GID> m_vacated;
    bool m_is_obsolete = false;
};

} // namespace

class TDB_NETLIST::TIMER {
public:
    TIMER(SDC_CONSTRAINTS given_constraints, const TDB_CORNER_MANAGER& given_corners, TDB_BORROW_DB given_borrow)
        : constraints(std::move(given_constraints)), corners(given_corners), borrow(std::move(given_borrow))
    {
    }

    /// Null if it has yet to be built.
    TIMED_DESIGN* find_design() { return m_design && !m_design->is_obsolete() ? &*m_design : nullptr; }

    TIMED_DESIGN& get_design()
    {
        if (!find_design())
            m_design.emplace(constraints, corners, borrow);
        m_design->catch_up();
        return *m_design;
    }

    TDB_GRAPH& get_graph() { return get_design().get_analysis().get_graph(); }

    SDC_CONSTRAINTS constraints;
    const TDB_CORNER_MANAGER& corners;
    TDB_BORROW_DB borrow;

private:
    std::optional<TIMED_DESIGN> m_design;
};

TDB_NETLIST::TDB_NETLIST(const SDC_CONSTRAINTS& constraints, const TDB_CORNER_MANAGER& corners,
                         const TDB_BORROW_DB& borrow)
    : m_timer(std::make_unique<TIMER>(constraints, corners, borrow))
{
}

TDB_NETLIST::~TDB_NETLIST() = default;

TDB_NODE* TDB_NETLIST::get_tdb_node_from_iterm(const CDB_ATOM_ITERM* iterm)
{
    return m_timer->get_graph().find(iterm);
}

TDB_NODE* TDB_NETLIST::get_tdb_node_from_oterm(const CDB_ATOM_OTERM* oterm)
{
    return m_timer->get_graph().find(oterm);
}

TDB_NODE* TDB_NETLIST::get_keeper(const CDB_ATOM_NODE* atom)
{
    const std::span<TDB_NODE* const> keepers = m_timer->get_graph().nodes_of(atom, NODE::KEEPER);
    return keepers.empty() ? nullptr : keepers.front();
}

TDB_EDGE* TDB_NETLIST::get_ic_edge_to_iterm(const CDB_ATOM_ITERM* iterm)
{
    return m_timer->get_graph().find_edge_to(iterm);
}

std::vector<TDB_NODE*> TDB_NETLIST::nodes()
{
    return m_timer->get_graph().nodes();
}

std::vector<TDB_EDGE*> TDB_NETLIST::edges()
{
    return m_timer->get_graph().edges();
}

std::vector<TDB_NODE*> TDB_NETLIST::endpoints()
{
    std::vector<TDB_NODE*> ends = m_timer->get_graph().keepers();
    std::erase_if(ends, [](const TDB_NODE* node) { return node->fanin().empty(); });
    return ends;
}

void TDB_NETLIST::set_4_delays(TDB_EDGE* edge, const TDB_DELAYS& delays)
{
    TDB_GRAPH& graph = m_timer->get_graph();
    MSG_ASSERT(edge->get_src_node() != nullptr);
    graph.override_delays(*edge, delays);
}

void TDB_NETLIST::clear_delay_overrides()
{
    if (TIMED_DESIGN* design = m_timer->find_design())
        design->clear_delay_overrides();
}

const TDB_CORNER_MANAGER& TDB_NETLIST::get_corner_manager() const
{
    return m_timer->corners;
}

void TDB_NETLIST::update()
{
    get_analysis().update();
}

void TDB_NETLIST::set_constraints(const SDC_CONSTRAINTS& constraints)
{
    m_timer->constraints = constraints;
    if (TIMED_DESIGN* design = m_timer->find_design())
        design->get_analysis().reset();
}

void TDB_NETLIST::set_borrow(const TDB_BORROW_DB& borrow)
{
    std::vector<std::pair<ATOM_ID, TDB_DELAYS>> changes;
    std::set_symmetric_difference(borrow.begin(), borrow.end(), m_timer->borrow.begin(), m_timer->borrow.end(),
                                  std::back_inserter(changes));
    m_timer->borrow = borrow;
    if (TIMED_DESIGN* design = m_timer->find_design())
        for (const auto& change : changes)
            design->mark_borrower(change.first);
}

STA_ANALYSIS& TDB_NETLIST::get_analysis()
{
    return m_timer->get_design().get_analysis();
}

std::map<int, PICOSECONDS> TDB_NETLIST::get_min_periods()
{
    return m_timer->get_design().get_min_periods().get();
}
