#include "platform/timing/sta_quick_timer.h"

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/timing/sta_analysis.h"
#include "platform/timing/tdb_manager.h"

#include <numeric>

namespace {

/// No path. Far enough from the end of the range that delays can be added to it without a test.
constexpr PICOSECONDS NEVER = -1'000'000'000;

bool is_real(PICOSECONDS time)
{
    return time > NEVER / 2;
}

/// A connection and one arc of the cell behind it, from net to net.
struct HOP {
    int from;
    int to;
    int input;
    PICOSECONDS cell_delay;
};

/// A time at a net or at an input.
struct TERM {
    int place;
    PICOSECONDS time;
    PICOSECONDS clock; ///< The clock's share of it.
};

/// The paths of one launching clock edge.
struct PASS {
    std::vector<TERM> starts; ///< Arrivals at nets.
    std::vector<TERM> ends;   ///< At inputs: what must be added to the arrival to give the violation.
};

} // namespace

struct STA_QUICK_TIMER::MODEL {
    explicit MODEL(TDB_CORNER timed) : corner(timed) {}

    void number_inputs(TDB_GRAPH& graph);
    void add_hops(TDB_GRAPH& graph);
    void add_passes(STA_ANALYSIS& analysis);
    void add_ends(STA_ANALYSIS& analysis, const std::vector<const TDB_EDGE*>& checks, STA_TAG head, PASS& pass) const;
    void add_unconstrained_pass(TDB_GRAPH& graph);
    void propagate(const PASS& pass);
    void collect(const PASS& pass);
    PICOSECONDS launch_clock_of(const PASS& pass, int net) const;

    int net_of(const TDB_NODE* output) const { return net_by_node[static_cast<size_t>(output->get_id())]; }
    int index_of(const CDB_ATOM_ITERM* iterm) const
    {
        const size_t atom = ::index_of(iterm->get_my_node()->get_id());
        const size_t slot =
            atom + 1 < first_slot.size() ? first_slot[atom] + static_cast<size_t>(iterm->get_slot()) : 0;
        return atom + 1 < first_slot.size() && slot < first_slot[atom + 1] ? index_by_slot[slot] : NO_INDEX;
    }

    std::vector<CDB_ATOM_ITERM*> iterms;
    std::vector<size_t> first_slot; ///< By atom id, into `index_by_slot`.
    std::vector<int> index_by_slot;
    std::vector<int> net_by_node; ///< Only while it is built.
    std::vector<HOP> hops;        ///< Each after those that lead to it.
    std::vector<PASS> passes;
    bool is_constrained = true;

    // By input
    std::vector<int> source_net;
    std::vector<PICOSECONDS> delays;
    std::vector<PICOSECONDS> input_tails;
    std::vector<PICOSECONDS> slacks;
    // By net
    std::vector<PICOSECONDS> heads;
    std::vector<PICOSECONDS> tails;

    PICOSECONDS worst_slack = TIME_UNSET;
    PICOSECONDS critical_path_delay = 0;
    const TDB_CORNER corner;
};

void STA_QUICK_TIMER::MODEL::number_inputs(TDB_GRAPH& graph)
{
    const std::vector<CDB_ATOM_NODE*> atoms = CDB_CHIP_DB_ENTRY::get()->get_atom_netlist()->nodes();
    net_by_node.resize(graph.get_node_capacity());
    int nets = 0;
    for (const CDB_ATOM_NODE* atom : atoms) {
        first_slot.resize(std::max<size_t>(first_slot.size(), ::index_of(atom->get_id()) + 2));
        first_slot[::index_of(atom->get_id()) + 1] = atom->iterms().size();
        for (const TDB_NODE* output : graph.nodes_of(atom, TDB_NODE::KIND::OUTPUT))
            net_by_node[static_cast<size_t>(output->get_id())] = nets++;
    }
    std::partial_sum(first_slot.begin(), first_slot.end(), first_slot.begin());
    index_by_slot.assign(first_slot.empty() ? 0 : first_slot.back(), NO_INDEX);
    heads.resize(static_cast<size_t>(nets));

    for (const CDB_ATOM_NODE* atom : atoms) {
        for (CDB_ATOM_ITERM* iterm : atom->iterms()) {
            const TDB_EDGE* edge = graph.find_edge_to(iterm);
            if (!edge)
                continue;
            index_by_slot[first_slot[::index_of(atom->get_id())] + static_cast<size_t>(iterm->get_slot())] =
                static_cast<int>(iterms.size());
            iterms.push_back(iterm);
            source_net.push_back(net_of(edge->get_src_node()));
            delays.push_back(edge->get_delay(corner));
        }
    }
}

void STA_QUICK_TIMER::MODEL::add_hops(TDB_GRAPH& graph)
{
    std::vector<TDB_NODE*> outputs = graph.nodes();
    std::erase_if(outputs, [](const TDB_NODE* node) { return node->get_kind() != TDB_NODE::KIND::OUTPUT; });
    std::stable_sort(outputs.begin(), outputs.end(),
                     [](const TDB_NODE* a, const TDB_NODE* b) { return a->get_level() < b->get_level(); });
    for (const TDB_NODE* output : outputs) {
        for (const TDB_EDGE* arc : output->fanin()) {
            if (!arc->is_combinational())
                continue;
            for (const TDB_EDGE* wire : arc->get_src_node()->fanin())
                if (!wire->is_cut())
                    hops.push_back({net_of(wire->get_src_node()), net_of(output), index_of(wire->get_iterm()),
                                    arc->get_delay(corner)});
        }
    }
}

// Exceptions that name a through point are not applied: such a path only gets more care than it needs.
void STA_QUICK_TIMER::MODEL::add_passes(STA_ANALYSIS& analysis)
{
    std::map<STA_TAG, PASS> by_tag;
    std::vector<const TDB_EDGE*> checks;
    for (const TDB_EDGE* edge : analysis.get_graph().edges()) {
        if (edge->is_check())
            checks.push_back(edge);
        if (edge->get_kind() != TDB_EDGE::KIND::LAUNCH)
            continue;
        for (const STA_TIMES& head : analysis.get_heads(*edge->get_src_node())) {
            const PICOSECONDS clock = head.late[::index_of(corner)];
            by_tag[head.tag].starts.push_back({net_of(edge->get_dst_node()), clock + edge->get_delay(corner), clock});
        }
    }
    for (auto& [tag, pass] : by_tag) {
        add_ends(analysis, checks, tag, pass);
        if (!pass.ends.empty())
            passes.push_back(std::move(pass));
    }
}

void STA_QUICK_TIMER::MODEL::add_ends(STA_ANALYSIS& analysis, const std::vector<const TDB_EDGE*>& checks, STA_TAG head,
                                      PASS& pass) const
{
    for (const TDB_EDGE* check : checks) {
        for (const STA_TIMES& tail : analysis.get_tails(*check->get_dst_node())) {
            if (const auto allowed = analysis.get_rules().relate(head, tail.tag).longest) {
                const PICOSECONDS clock = tail.late[::index_of(corner)] - *allowed;
                pass.ends.push_back(
                    {index_of(check->get_src_node()->get_iterm()), clock + check->get_delay(corner), clock});
            }
        }
    }
}

void STA_QUICK_TIMER::MODEL::add_unconstrained_pass(TDB_GRAPH& graph)
{
    is_constrained = false;
    passes.assign(1, {});
    for (const TDB_EDGE* edge : graph.edges()) {
        if (edge->get_kind() == TDB_EDGE::KIND::LAUNCH)
            passes[0].starts.push_back({net_of(edge->get_dst_node()), edge->get_delay(corner), 0});
        else if (edge->is_check())
            passes[0].ends.push_back({index_of(edge->get_src_node()->get_iterm()), edge->get_delay(corner), 0});
    }
}

void STA_QUICK_TIMER::MODEL::propagate(const PASS& pass)
{
    const auto raise = [](std::vector<PICOSECONDS>& times, int place, PICOSECONDS time) {
        times[static_cast<size_t>(place)] = std::max(times[static_cast<size_t>(place)], time);
    };
    std::fill(heads.begin(), heads.end(), NEVER);
    tails.assign(heads.size(), NEVER);
    input_tails.assign(iterms.size(), NEVER);

    for (const TERM& start : pass.starts)
        raise(heads, start.place, start.time);
    for (const HOP& hop : hops)
        raise(heads, hop.to, heads[hop.from] + delays[hop.input] + hop.cell_delay);

    for (const TERM& end : pass.ends) {
        raise(input_tails, end.place, end.time);
        raise(tails, source_net[end.place], end.time + delays[end.place]);
    }
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        const PICOSECONDS tail = tails[hop->to] + hop->cell_delay;
        raise(input_tails, hop->input, tail);
        raise(tails, hop->from, tail + delays[hop->input]);
    }
}

void STA_QUICK_TIMER::MODEL::collect(const PASS& pass)
{
    for (size_t input = 0; input < iterms.size(); ++input) {
        const PICOSECONDS head = heads[source_net[input]];
        if (is_real(head) && is_real(input_tails[input]))
            slacks[input] = std::min(slacks[input], -(head + delays[input] + input_tails[input]));
    }

    const TERM* worst_end = nullptr;
    for (const TERM& end : pass.ends) {
        const PICOSECONDS head = heads[source_net[end.place]];
        if (is_real(head) && -(head + delays[end.place] + end.time) < worst_slack) {
            worst_slack = -(head + delays[end.place] + end.time);
            worst_end = &end;
        }
    }
    if (worst_end)
        critical_path_delay = -worst_slack - worst_end->clock - launch_clock_of(pass, source_net[worst_end->place]);
}

/// When the clock reaches the start of the longest path to the net.
PICOSECONDS STA_QUICK_TIMER::MODEL::launch_clock_of(const PASS& pass, int net) const
{
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop)
        if (hop->to == net && heads[hop->from] + delays[hop->input] + hop->cell_delay == heads[net])
            net = hop->from;
    for (const TERM& start : pass.starts)
        if (start.place == net)
            return start.clock;
    return 0;
}

STA_QUICK_TIMER::STA_QUICK_TIMER() : STA_QUICK_TIMER(TDB_CORNER::SLOW_HOT) {}

STA_QUICK_TIMER::STA_QUICK_TIMER(TDB_CORNER corner) : m_model(std::make_unique<MODEL>(corner))
{
    const TDB_MANAGER& manager = *TDB_MANAGER::get();
    const std::unique_ptr<TDB_NETLIST> own = manager.get_tdb_netlist() ? nullptr : manager.analyze_from_scratch();
    STA_ANALYSIS& analysis = (own ? *own : *manager.get_tdb_netlist()).get_analysis();
    m_model->number_inputs(analysis.get_graph());
    m_model->add_hops(analysis.get_graph());
    m_model->add_passes(analysis);
    analyze();
    if (m_model->worst_slack == TIME_UNSET) {
        m_model->add_unconstrained_pass(analysis.get_graph());
        analyze();
    }
    m_model->net_by_node = {};
}

STA_QUICK_TIMER::~STA_QUICK_TIMER() = default;

std::span<CDB_ATOM_ITERM* const> STA_QUICK_TIMER::iterms() const
{
    return m_model->iterms;
}

int STA_QUICK_TIMER::get_index(const CDB_ATOM_ITERM* iterm) const
{
    return m_model->index_of(iterm);
}

PICOSECONDS STA_QUICK_TIMER::get_delay(int index) const
{
    return m_model->delays[index];
}

void STA_QUICK_TIMER::set_delay(int index, PICOSECONDS delay)
{
    m_model->delays[index] = delay;
}

void STA_QUICK_TIMER::analyze()
{
    MODEL& model = *m_model;
    model.slacks.assign(model.iterms.size(), TIME_UNSET);
    model.worst_slack = TIME_UNSET;
    for (const PASS& pass : model.passes) {
        model.propagate(pass);
        model.collect(pass);
    }
    if (model.is_constrained || model.worst_slack == TIME_UNSET)
        return;
    for (PICOSECONDS& slack : model.slacks)
        if (slack != TIME_UNSET)
            slack -= model.worst_slack;
    model.worst_slack = 0;
}

PICOSECONDS STA_QUICK_TIMER::get_slack(int index) const
{
    return m_model->slacks[index];
}

float STA_QUICK_TIMER::get_criticality(int index) const
{
    const PICOSECONDS slack = get_slack(index);
    if (slack == TIME_UNSET)
        return 0;
    const auto spare = static_cast<float>(slack - m_model->worst_slack);
    return std::max(0.0F, 1 - spare / static_cast<float>(std::max(m_model->critical_path_delay, 1)));
}

PICOSECONDS STA_QUICK_TIMER::get_worst_slack() const
{
    return m_model->worst_slack;
}

PICOSECONDS STA_QUICK_TIMER::get_critical_path_delay() const
{
    return m_model->critical_path_delay;
}
