#include "platform/device/dygr_route_info.h"
#include "platform/engines/editor/vcm.h"
#include "platform/engines/editor/vcm_pending_work.h"
#include "platform/engines/editor/vcm_util.h"
#include "platform/placement/port_map.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"

#include <algorithm>
#include <numeric>

namespace {

using DELAYS = std::vector<PICOSECONDS>;

/// The delays of the segments up to an input, which may be the data input of a route register.
std::optional<DELAYS> delays_up_to(const CDB_RE_ROUTING& routing, CDB_ATOM_ITERM* iterm)
{
    if (U2B2_PORT_MAP_DB::is_fed_internally(iterm))
        return DELAYS{};
    const std::vector<CDB_ATOM_ITERM*> sinks = vcm_sinks_behind(iterm);
    std::optional<DELAYS> delays = sinks.empty() ? std::nullopt : route_segment_delays(routing, sinks.front());
    if (delays)
        delays->resize(route_segments_of(iterm).size());
    return delays;
}

std::vector<VODAZ::DELAY_BUDGET> as_budgets(const DELAYS& delays)
{
    std::vector<VODAZ::DELAY_BUDGET> budgets;
    for (PICOSECONDS delay : delays)
        budgets.push_back({delay, delay});
    return budgets;
}

CDB_ATOM_ITERM* only_data_input(const CDB_ATOM_NODE* atom)
{
    if (atom->is_ff())
        return atom->get_input_term_by_type(INPUT_PORT::D);
    std::vector<CDB_ATOM_ITERM*> driven;
    std::ranges::copy_if(atom->iterms(), std::back_inserter(driven),
                         [](const CDB_ATOM_ITERM* iterm) { return iterm->get_source() != nullptr; });
    return driven.size() == 1 ? driven.front() : nullptr;
}

/// Two lists of segments, with the last of the first and the first of the second made one.
DELAYS join(DELAYS before, std::span<const PICOSECONDS> after)
{
    if (!before.empty() && !after.empty()) {
        before.back() += after.front();
        after = after.subspan(1);
    }
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

void add_subtree(VCM_ITERM_FOREST& forest, int parent, CDB_ATOM_ITERM* iterm)
{
    const int node = forest.add_child(parent, iterm);
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    if (!atom->is_route_register() || !iterm->is_used_as(INPUT_PORT::D))
        return;
    for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
        for (CDB_ATOM_ITERM* fanout : oterm->fanout())
            add_subtree(forest, node, fanout);
    }
}

std::vector<CDB_ATOM_ITERM*> other_sinks_below(const CDB_RE_ROUTING& routing, RECORD_ID top,
                                               const CDB_ATOM_ITERM* iterm)
{
    std::vector<CDB_ATOM_ITERM*> sinks;
    for (RECORD_ID leaf : routing.leaves(top)) {
        if (CDB_ATOM_ITERM* sink = routing.get_iterm(leaf); sink && sink != iterm)
            sinks.push_back(sink);
    }
    return sinks;
}

} // namespace

bool VCM::get_current_delays_for_connection(CDB_ATOM_ITERM* iterm, VODAZ::DELAY_BUDGETS& delays) const
{
    const std::optional<DELAYS> found = delays_up_to(m_chip.get_routing(), iterm);
    if (found)
        delays[iterm] = as_budgets(*found);
    return found.has_value();
}

void VCM::get_current_delays_for_iterm_forest(const VCM_ITERM_FOREST& forest, VODAZ::DELAY_BUDGETS& delays) const
{
    for (int leaf : forest.leaves()) {
        if (const std::optional<DELAYS> found = delays_up_to(m_chip.get_routing(), forest[leaf]);
            found && !found->empty())
            delays[forest[leaf]] = as_budgets(*found);
    }
}

bool VCM::get_current_delays_for_remove_node(const CDB_ATOM_NODE* atom, VODAZ::DELAY_BUDGETS& delays,
                                             std::vector<CDB_ATOM_ITERM*>& sinks) const
{
    const CDB_RE_ROUTING& routing = m_chip.get_routing();
    CDB_ATOM_ITERM* input = only_data_input(atom);
    const std::optional<DELAYS> before = input ? delays_up_to(routing, input) : std::nullopt;
    if (!before || !atom->get_single_oterm())
        return false;

    // The connections through a route register begin before it.
    const size_t shared_segments = atom->is_route_register() ? before->size() : 0;
    for (CDB_ATOM_ITERM* sink : route_sinks_of(atom->get_single_oterm())) {
        const std::optional<DELAYS> after = delays_up_to(routing, sink);
        if (!after)
            return false;
        delays[sink] = as_budgets(join(*before, std::span(*after).subspan(shared_segments)));
        sinks.push_back(sink);
    }
    return true;
}

VCM_ITERM_FOREST VCM::get_iterm_forest_for_reroute_with_shared_tlp_iterms(CDB_ATOM_ITERM* iterm) const
{
    VCM_ITERM_FOREST forest;
    // A ring of fabric registers has no root to start from.
    if (!route_driver_of(iterm)) {
        forest.add_root(iterm);
        return forest;
    }
    // Inputs on one pin have one source, so below a register they are all there already.
    CDB_ATOM_ITERM* root = route_segments_of(iterm).front();
    add_subtree(forest, VCM_ITERM_FOREST::NONE, root);
    for (CDB_ATOM_ITERM* sharer : VCM_UTIL::get_shared_tlp_iterms(root, m_chip.get_routing()))
        forest.add_root(sharer);
    return forest;
}

std::vector<CDB_ATOM_ITERM*> VCM_UTIL::get_shared_tlp_iterms(const CDB_ATOM_ITERM* iterm, const CDB_RE_ROUTING& routing)
{
    const RECORD_ID leaf = routing.find(iterm);
    if (leaf == RECORD_ID::NONE || !routing.is_element(routing.get_parent(leaf)))
        return {};
    return other_sinks_below(routing, routing.get_parent(leaf), iterm);
}

std::vector<CDB_ATOM_ITERM*> VCM_UTIL::get_shared_lab_line_iterms(const CDB_ATOM_ITERM* iterm,
                                                                  const CDB_RE_ROUTING& routing)
{
    for (RECORD_ID record = routing.find_through_register(iterm); record != RECORD_ID::NONE;
         record = routing.get_parent(record)) {
        if (routing.is_element(record) &&
            routing.get_dygr_route_info().get_dev_element_from_gid(routing.get_gid(record)) == DEVICE_ELEMENT::LAB_LINE)
            return other_sinks_below(routing, record, iterm);
    }
    return {};
}

CDB_ATOM_OTERM* VCM_UTIL::get_route_source(const CDB_ATOM_ITERM* iterm)
{
    return route_driver_of(iterm);
}
