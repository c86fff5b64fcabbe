#include "platform/engines/mapper/watm_export.h"

#include "platform/engines/mapper/watm_cut_mapper.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cut_lut_function.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/timing/sta_slack_calculator.h"
#include "platform/timing/tdb_manager.h"

#include <algorithm>

namespace {

constexpr TDB_CORNER CORNER = TDB_CORNER::SLOW_HOT;

class EXPORTER {
public:
    EXPORTER(const CDB_ATOM_NETLIST& top, const WATM_FIT_INFO_MAP& fit_info)
        : m_top(top), m_fit_info(fit_info), m_timing(TDB_MANAGER::get()->get_or_create_tdb_netlist())
    {
    }

    WATM_NETWORK run()
    {
        find_arrivals();
        std::vector<CDB_ATOM_NODE*> cells = m_top.modifiable_nodes();
        std::erase_if(cells, [this](const CDB_ATOM_NODE* atom) { return !may_remap(atom); });
        for (CDB_ATOM_NODE* cell : watm_sort_cells(cells, CDB_TRAVERSE::LOCAL))
            add_cell(cell);

        watm_evaluate(m_network);
        PICOSECONDS latest = 0;
        for (const WATM_NODE& node : m_network)
            latest = std::max(latest, node.arrival);
        for (WATM_NODE& node : m_network)
            if (!node.is_leaf())
                node.required = find_required(node, latest);
        return std::move(m_network);
    }

private:
    WATM_FIT_INFO info_of(const CDB_ATOM_NODE* atom) const
    {
        const auto found = m_fit_info.find(atom);
        return found == m_fit_info.end() ? WATM_FIT_INFO{} : found->second;
    }

    bool may_remap(const CDB_ATOM_NODE* atom) const
    {
        return CUT_LUT_FUNCTION::of(atom) && !info_of(atom).is_restricted && !atom->is_placed() &&
               !CDB_CHIP_DB_ENTRY::get()->get_constraints().get(atom->get_id()).has_locked_constraint() &&
               !m_timing.get_tdb_node_from_oterm(atom->get_single_oterm())->feeds_clock();
    }

    // The longest way to each timing node, from clock edges that differ by nothing but their skew.
    void find_arrivals()
    {
        std::vector<TDB_NODE*> nodes = m_timing.nodes();
        m_arrivals.assign(nodes.empty() ? 0 : nodes.back()->get_id() + 1, 0);
        std::ranges::stable_sort(nodes, {}, &TDB_NODE::get_level);
        for (const TDB_NODE* node : nodes) {
            PICOSECONDS latest = TIME_NO_REQUIREMENT;
            for (const TDB_EDGE* edge : node->fanin()) {
                const TDB_NODE* from = edge->get_src_node();
                if (edge->get_kind() == TDB_EDGE::KIND::LAUNCH)
                    latest = std::max(latest, info_of(from->get_atom()).skew + edge->get_delay(CORNER));
                else if (edge->is_combinational())
                    latest = std::max(latest, m_arrivals[from->get_id()] + edge->get_delay(CORNER));
            }
            m_arrivals[node->get_id()] = is_known_time(latest) ? latest : 0;
        }
    }

    // The mean over the connections to logic cells, which are those that a new mapping changes.
    PICOSECONDS wire_delay_from(const TDB_NODE& output) const
    {
        constexpr PICOSECONDS USUAL_WIRE = 250;
        int64_t sum = 0;
        int count = 0;
        for (const TDB_EDGE* edge : output.fanout()) {
            if (edge->get_dst_node()->get_atom()->is_lcell()) {
                sum += edge->get_delay(CORNER);
                ++count;
            }
        }
        return count == 0 ? USUAL_WIRE : static_cast<PICOSECONDS>(sum / count);
    }

    WATM_NODE describe(const CDB_ATOM_OTERM* signal) const
    {
        const CDB_ATOM_ITERM* beyond = cdb_hier_get_equivalent_iterm(signal);
        const CDB_ATOM_OTERM* driver = beyond ? beyond->get_source() : signal;
        const TDB_NODE& output = *m_timing.get_tdb_node_from_oterm(driver);
        WATM_NODE node;
        node.arrival = m_arrivals[output.get_id()];
        node.wire = wire_delay_from(output);
        if (const CDB_EPLACE_LOCATION at = info_of(driver->get_my_node()).location; at.x >= 0 && at.y >= 0)
            node.location = XY{static_cast<int>(at.x), static_cast<int>(at.y)};
        return node;
    }

    int add(const CDB_ATOM_OTERM* signal, WATM_NODE node)
    {
        m_network.push_back(std::move(node));
        return m_node_of[signal] = static_cast<int>(m_network.size()) - 1;
    }

    int node_for(CDB_ATOM_OTERM* signal)
    {
        if (const auto found = m_node_of.find(signal); found != m_node_of.end())
            return found->second;
        WATM_NODE leaf = describe(signal);
        leaf.source = signal;
        return add(signal, std::move(leaf));
    }

    void add_cell(CDB_ATOM_NODE* cell)
    {
        const CUT_LUT_FUNCTION function = *CUT_LUT_FUNCTION::of(cell);
        WATM_NODE node = describe(cell->get_single_oterm());
        for (CDB_ATOM_OTERM* input : function.inputs)
            node.fanins.push_back(node_for(input));
        node.mask = function.mask;
        node.origin = cell;
        node.is_cell_output = true;
        add(cell->get_single_oterm(), std::move(node));
    }

    bool is_in_network(const CDB_ATOM_NODE* atom) const
    {
        const auto found = m_node_of.find(atom->get_single_oterm());
        return found != m_node_of.end() && !m_network[found->second].is_leaf();
    }

    // None when only the network reads it. An untimed output may take as long as the longest path does now.
    std::optional<PICOSECONDS> find_required(const WATM_NODE& node, PICOSECONDS latest) const
    {
        const CDB_ATOM_OTERM* output = node.origin->get_single_oterm();
        const STA_SLACK_CALCULATOR slacks(m_timing);
        const STA_SCOPE setup = STA_SCOPE::setup(CORNER);
        const std::optional<PICOSECONDS> worst = slacks.get_worst_slack(output, setup);
        const PICOSECONDS untimed = latest + std::max(0, m_worst_slack.value_or(0));

        std::optional<PICOSECONDS> required;
        if (!output->has_fanout(CDB_TRAVERSE::LOCAL))
            required = untimed;
        for (const CDB_ATOM_ITERM* sink : output->fanout(CDB_TRAVERSE::LOCAL)) {
            const CDB_ATOM_NODE* reader = sink->get_my_node();
            if (is_in_network(reader))
                continue;
            std::optional<PICOSECONDS> slack =
                reader->is_hierarchy_boundary() ? worst : slacks.get_worst_slack(sink, setup);
            // The logic behind a fixed cell counts on the time at which the signal arrives now.
            if (reader->is_lcell() || reader->is_hierarchy_boundary())
                slack = std::min(slack.value_or(TIME_UNSET), m_worst_slack.value_or(0));
            required = std::min(required.value_or(TIME_UNSET), slack ? node.arrival + *slack : untimed);
        }
        return required;
    }

    const CDB_ATOM_NETLIST& m_top;
    const WATM_FIT_INFO_MAP& m_fit_info;
    TDB_NETLIST& m_timing;
    const std::optional<PICOSECONDS> m_worst_slack =
        STA_SLACK_CALCULATOR(m_timing).get_summary(STA_SCOPE::setup(CORNER)).worst_slack;
    std::vector<PICOSECONDS> m_arrivals; ///< By timing node.
    std::unordered_map<const CDB_ATOM_OTERM*, int> m_node_of;
    WATM_NETWORK m_network;
};

} // namespace

std::vector<CDB_ATOM_NODE*> watm_sort_cells(const std::vector<CDB_ATOM_NODE*>& cells, CDB_TRAVERSE traverse)
{
    std::unordered_map<const CDB_ATOM_NODE*, int> waiting_for;
    for (const CDB_ATOM_NODE* cell : cells)
        waiting_for[cell] = 0;
    std::vector<CDB_ATOM_NODE*> sorted;
    for (CDB_ATOM_NODE* cell : cells) {
        for (const CDB_ATOM_ITERM* iterm : cell->iterms())
            if (const CDB_ATOM_OTERM* source = iterm->get_source(traverse))
                waiting_for[cell] += waiting_for.contains(source->get_my_node());
        if (waiting_for[cell] == 0)
            sorted.push_back(cell);
    }
    for (size_t next = 0; next < sorted.size(); ++next) {
        for (const CDB_ATOM_OTERM* output : sorted[next]->oterms()) {
            for (const CDB_ATOM_ITERM* sink : output->fanout(traverse)) {
                const auto reader = waiting_for.find(sink->get_my_node());
                if (reader != waiting_for.end() && --reader->second == 0)
                    sorted.push_back(sink->get_my_node());
            }
        }
    }
    return sorted;
}

WATM_NETWORK watm_export_network(const CDB_ATOM_NETLIST& top, const WATM_FIT_INFO_MAP& fit_info)
{
    return EXPORTER(top, fit_info).run();
}
