#include "platform/engines/mapper/watm_env.h"

#include "platform/core/debug_channel.h"
#include "platform/core/settings.h"
#include "platform/engines/mapper/watm_cut_mapper.h"
#include "platform/engines/mapper/watm_export.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cut_lut_function.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>
#include <bit>
#include <unordered_set>

namespace {

std::vector<CDB_ATOM_NODE*> logic_cells_of(const CDB_ATOM_NETLIST& top)
{
    std::vector<CDB_ATOM_NODE*> cells = top.nodes();
    std::erase_if(cells, [](const CDB_ATOM_NODE* atom) { return !atom->is_lcell(); });
    return cells;
}

CDB_ATOM_NODE* create_cell_beside(const CDB_ATOM_NODE* origin)
{
    const HDB_INSTANCE_NAME* origin_name = origin->get_instance_name();
    HDB_INSTANCE_NAME* name = origin_name->create_sibling_name("~resyn");
    name->set_flag(HDB_INSTANCE_NAME_FLAG::FITTER_CREATED);
    CDB_ATOM_NODE* cell = origin->get_parent_netlist()->create_node(ATOM_TYPE::LCELL_COMB, name);
    cell->create_output_term(OUTPUT_PORT::COMBOUT);
    cell->set_eplace_location(origin->get_eplace_location());
    PLACE_CONSTRAINTS& constraints = CDB_CHIP_DB_ENTRY::get()->get_constraints();
    constraints.set(cell->get_id(), constraints.get(origin->get_id()));
    return cell;
}

} // namespace

void WATM_ENV::report_stats(std::string_view tag) const
{
    MSG_DEBUG_CHANNEL& channel = MSG_DEBUG_CHANNEL::get("FDRGN");
    if (channel.is_enabled(MSG_DEBUG_LEVEL))
        channel.print(MSG_DEBUG_LEVEL, "%s: %d logic cells, depth %d", tag, logic_cells_of(*m_top).size(),
                      watm_logic_depth(*m_top));
}

void WATM_ENV::export_netlist(const WATM_FIT_INFO_MAP& fit_info)
{
    m_exported = watm_export_network(*m_top, fit_info);
}

bool WATM_ENV::resynthesize(WATM_RESYN_TYPE type)
{
    const WATM_COST before = watm_evaluate(m_exported);
    WATM_COST best = before;
    const auto try_mapping = [&](const WATM_NETWORK& network) {
        WATM_NETWORK mapped = watm_map(network, type != WATM_RESYN_TYPE::PURE_TIMING);
        if (const WATM_COST cost = watm_evaluate(mapped); cost < best) {
            best = cost;
            m_mapped = std::move(mapped);
        }
    };
    try_mapping(m_exported);
    // Balancing can also destroy a structure that maps well.
    if (type != WATM_RESYN_TYPE::FSYN)
        for (const WATM_SPLITTING splitting : {WATM_SPLITTING::GATES_ONLY, WATM_SPLITTING::EVERY_FUNCTION})
            try_mapping(watm_balance(m_exported, splitting));
    return best < before;
}

WATM_CHANGES WATM_ENV::import_netlist()
{
    WATM_CHANGES changes;
    std::vector<CDB_ATOM_OTERM*> signals;
    std::unordered_set<const CDB_ATOM_NODE*> kept;
    for (const WATM_NODE& node : m_mapped) {
        if (node.is_leaf()) {
            signals.push_back(node.source);
            continue;
        }
        CUT_LUT_FUNCTION function;
        function.mask = node.mask;
        for (const int fanin : node.fanins)
            function.inputs.push_back(signals[fanin]);

        CDB_ATOM_NODE* cell = node.is_cell_output ? node.origin : create_cell_beside(node.origin);
        if (function.write_to(cell) || !node.is_cell_output)
            (node.is_cell_output ? changes.modified : changes.created).push_back(cell);
        signals.push_back(cell->get_single_oterm());
        kept.insert(cell);
    }
    for (const WATM_NODE& node : m_exported)
        if (!node.is_leaf() && !kept.contains(node.origin))
            changes.deleted.push_back(node.origin);
    m_exported.clear();
    m_mapped.clear();
    return changes;
}

bool watm_debug_is_on()
{
    return cfg_is_on("watm_debug");
}

PICOSECONDS watm_get_fanout_delay_penalty(const CDB_ATOM_OTERM* source)
{
    constexpr PICOSECONDS PER_DOUBLING = 25;
    return PER_DOUBLING * static_cast<PICOSECONDS>(std::bit_width(source->get_number_of_local_fanouts() / 2));
}

int watm_logic_depth(const CDB_ATOM_NETLIST& top)
{
    std::unordered_map<const CDB_ATOM_NODE*, int> depth_of;
    int deepest = 0;
    for (const CDB_ATOM_NODE* cell : watm_sort_cells(logic_cells_of(top), CDB_TRAVERSE::FLATTEN)) {
        int depth = 0;
        for (const CDB_ATOM_ITERM* iterm : cell->iterms())
            if (const CDB_ATOM_OTERM* source = iterm->get_source())
                depth = std::max(depth, depth_of[source->get_my_node()]);
        deepest = std::max(deepest, depth_of[cell] = depth + 1);
    }
    return deepest;
}
