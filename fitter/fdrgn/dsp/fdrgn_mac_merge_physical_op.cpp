#include "fitter/fdrgn/dsp/fdrgn_mac_merge_physical_op.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/dsp/fdrgn_dsp_floorplan_check.h"
#include "fitter/fdrgn/dsp/fdrgn_mac_merge_dump.h"
#include "fitter/fdrgn/dsp/fdrgn_qdsp_merge_util.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/fitter/fitcc_device.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/legality_checks.h"

#include <algorithm>

FDRGN_MAC_MERGE_PHYSICAL_OP::FDRGN_MAC_MERGE_PHYSICAL_OP(FITCC_ENV* env)
    : m_env(env),
      m_distance_threshold(cfg_get_int_value("fdrgn_physical_merge_distance_threshold", -1)),
      m_debug(cfg_is_on("fdrgn_mac_merge_debug")),
      m_debug_verbose(cfg_is_on("fdrgn_mac_merge_debug_verbose"))
{
    MSG_ASSERT(m_env != nullptr);
    if (!cfg_is_on("fdrgn_force_disable_physical_mac_merge"))
        m_merge_util = FDRGN_QDSP_MERGE_UTIL_INTERFACE::create(env);
}

FDRGN_MAC_MERGE_PHYSICAL_OP::~FDRGN_MAC_MERGE_PHYSICAL_OP() = default;

bool FDRGN_MAC_MERGE_PHYSICAL_OP::do_transformation()
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Physical DSP merging op: main");
    if (!m_merge_util) {
        fdrgn_debug_print("Physical DSP merging disabled");
        return true;
    }
    FDRGN_DSP_DEVICE device = FDRGN_DSP_DEVICE::describe(m_env->get_device()->get_dev_device());
    device.address_register_row.reset();
    if (m_debug_verbose) {
        fdrgn_debug_print("m_num_cols=%d", device.num_cols);
        fdrgn_debug_print("m_num_rows=%d", device.num_rows);
    }
    fdrgn_debug_print("FDRGN_MAC_MERGE_PHYSICAL: Performing Physical MAC Merging.");
    if (m_debug)
        fdrgn_dump_mac_netlist(m_env, "fdrgn_physical_mac_pre_merge.echo");
    if (device.num_dsp_locations == 0)
        return true;
    if (m_dsp_floorplan.emplace(m_env, std::move(device), *m_merge_util).macs().empty()) {
        fdrgn_debug_print("No MAC atom. Skipping physical DSP merging.");
        return true;
    }

    const bool ok = merge_on_floorplan();
    if (m_debug)
        fdrgn_dump_mac_netlist(m_env, "fdrgn_physical_mac_post_merge.echo");
    if (m_debug_verbose)
        fdrgn_debug_print("Whole operation is %d", int{ok});
    if (ok)
        check_mac_locations();
    return ok;
}

bool FDRGN_MAC_MERGE_PHYSICAL_OP::merge_on_floorplan()
{
    const FDRGN_DSP_FLOORPLAN& floorplan = *m_dsp_floorplan;
    const bool all_placed = trial_placement(
        fdrgn_make_mergeable_pairs(gather_mac_info(), floorplan.device().get_grid_area(), m_debug_verbose));
    const bool ok = all_placed && fdrgn_check_floorplan(floorplan);
    if (ok && (!fdrgn_packs_dsps_for_density() || m_distance_threshold >= 0))
        spread_overlap_macs();
    if (m_debug)
        fdrgn_dump_physical_mac_merge(floorplan);
    if (ok)
        perform_merges();
    fdrgn_debug_print("FDRGN_MAC_PHYSICAL_MERGE: Using %d DSP blocks whereas the total number of DSPs coming in is %d.",
                      all_placed ? floorplan.count_used_locations() : 0, floorplan.macs().size());
    return ok;
}

FDRGN_MAC_MERGE_PHYSICAL_OP::GROUPS FDRGN_MAC_MERGE_PHYSICAL_OP::gather_mac_info()
{
    for (const CELL& cell : m_dsp_floorplan->cells())
        if (m_dsp_columns.empty() || m_dsp_columns.back() != cell.tile.x)
            m_dsp_columns.push_back(cell.tile.x);
    for (MAC_INFO* mac : m_dsp_floorplan->macs()) {
        collect_early_placement(*mac);
        // A walk from farther down renames the whole chain.
        if (!mac->chain_id)
            m_dsp_floorplan->add_chain(*mac, m_dsp_floorplan->walk_up_chain(*mac));
    }
    GROUPS groups = m_dsp_floorplan->group_compatible_nodes();
    sort_groups_by_column(groups);
    return groups;
}

void FDRGN_MAC_MERGE_PHYSICAL_OP::collect_early_placement(MAC_INFO& mac) const
{
    const CDB_EPLACE_LOCATION early = mac.atom->get_eplace_location();
    if (early.x < 0 || early.y < 0)
        return;
    mac.apl = {find_closest_dsp_column(static_cast<int>(early.x)), static_cast<int>(early.y)};
    MSG_ASSERT_TEXT(mac.apl.y < m_dsp_floorplan->device().num_rows,
                    "new_mac_node.apl_y < m_num_rows && new_mac_node.apl_y >= 0");
}

void FDRGN_MAC_MERGE_PHYSICAL_OP::sort_groups_by_column(GROUPS& groups) const
{
    for (std::vector<MAC_INFO*>& group : groups) {
        std::stable_sort(group.begin(), group.end(),
                         [](const MAC_INFO* a, const MAC_INFO* b) { return a->apl < b->apl; });
        if (m_debug)
            for (const MAC_INFO* mac : group)
                fdrgn_debug_print("Column %d: mac %d has x = %d, y = %d.", mac->apl.x, mac->id(), mac->apl.x,
                                  mac->apl.y);
    }
}

bool FDRGN_MAC_MERGE_PHYSICAL_OP::trial_placement(const std::vector<PAIR>& pairs)
{
    bool all_placed = true;
    for (const PAIR& pair : pairs)
        all_placed &= pair.second ? find_placement_for_given_pair(pair)
                                  : find_placement_for_given_mac(pair.first, SHARING::ALLOWED);
    if (!all_placed)
        fdrgn_print_user_nofit_message(*m_dsp_floorplan);
    return all_placed;
}

bool FDRGN_MAC_MERGE_PHYSICAL_OP::find_placement_for_given_pair(const PAIR& pair)
{
    // Each of the two can merge with the first of their group, which does not mean with each other.
    if (m_dsp_floorplan->compatible(*pair.first, *pair.second) &&
        (find_placement_in_column(find_closest_dsp_column(pair.first->apl.x), pair, SHARING::ALONE) ||
         find_placement_without_apl_info(pair, SHARING::ALONE)))
        return true;
    return find_placement_for_given_mac(pair.first, SHARING::ALLOWED) &&
           find_placement_for_given_mac(pair.second, SHARING::ALLOWED);
}

bool FDRGN_MAC_MERGE_PHYSICAL_OP::find_placement_for_given_mac(MAC_INFO* mac, SHARING sharing)
{
    if (find_placement_in_column(find_closest_dsp_column(mac->apl.x), {mac, nullptr}, sharing))
        return true;
    if (m_debug_verbose)
        fdrgn_debug_print("NOTICE: Can't find placement in its apl dsp column. MAC=%d", mac->id());
    return find_placement_without_apl_info({mac, nullptr}, sharing);
}

bool FDRGN_MAC_MERGE_PHYSICAL_OP::find_placement_without_apl_info(const PAIR& pair, SHARING sharing)
{
    return std::any_of(m_dsp_columns.begin(), m_dsp_columns.end(),
                       [&](int x) { return find_placement_in_column(x, pair, sharing); });
}

bool FDRGN_MAC_MERGE_PHYSICAL_OP::find_placement_in_column(int x, const PAIR& pair, SHARING sharing)
{
    const int start = pair.first->apl.y;
    for (int distance = 0; distance <= start || start + distance < m_dsp_floorplan->device().num_rows; ++distance) {
        for (const int y : {start - distance, start + distance}) {
            if (CELL* cell = m_dsp_floorplan->find_cell({x, y}); cell && is_legal(pair, *cell, sharing)) {
                place(pair, *cell);
                return true;
            }
        }
    }
    return false;
}

bool FDRGN_MAC_MERGE_PHYSICAL_OP::is_legal(const PAIR& pair, const CELL& cell, SHARING sharing) const
{
    if (!m_dsp_floorplan->allows(*pair.first, cell.tile) ||
        (pair.second && !m_dsp_floorplan->allows(*pair.second, cell.tile)))
        return false;
    return !cell.first ||
           (sharing == SHARING::ALLOWED && !cell.second && m_dsp_floorplan->compatible(*cell.first, *pair.first));
}

void FDRGN_MAC_MERGE_PHYSICAL_OP::place(const PAIR& pair, CELL& cell) const
{
    if (m_debug_verbose && pair.second)
        fdrgn_debug_print("Placing mac %d and mac %d", pair.first->id(), pair.second->id());
    else if (m_debug_verbose)
        fdrgn_debug_print(cell.first ? "Placing mac %d with some other dsp" : "Placing mac %d", pair.first->id());
    for (MAC_INFO* mac : {pair.first, pair.second}) {
        if (mac) {
            (cell.first ? cell.second : cell.first) = mac;
            mac->has_been_placed = true;
        }
    }
}

/// Of two that are as close, the left one.
int FDRGN_MAC_MERGE_PHYSICAL_OP::find_closest_dsp_column(int x) const
{
    MSG_ASSERT_TEXT(!m_dsp_columns.empty(), "Could not find closest dsp column");
    return *std::min_element(m_dsp_columns.begin(), m_dsp_columns.end(),
                             [x](int a, int b) { return std::abs(a - x) < std::abs(b - x); });
}

void FDRGN_MAC_MERGE_PHYSICAL_OP::spread_overlap_macs()
{
    int spare = m_dsp_floorplan->device().num_dsp_locations - m_dsp_floorplan->count_used_locations();
    for (CELL& cell : m_dsp_floorplan->cells()) {
        if (spare <= 0 || !cell.second || cell.first->chain_id ||
            manhattan_distance(cell.first->apl, cell.second->apl) <= m_distance_threshold)
            continue;
        if (!find_placement_for_given_mac(cell.second, SHARING::ALONE)) {
            if (!find_placement_for_given_mac(cell.first, SHARING::ALONE))
                continue;
            cell.first = cell.second;
        }
        cell.second = nullptr;
        --spare;
    }
}

void FDRGN_MAC_MERGE_PHYSICAL_OP::perform_merges()
{
    for (const CELL& cell : m_dsp_floorplan->cells()) {
        if (!cell.second)
            continue;
        if (m_debug)
            fdrgn_debug_print("Merging MAC %d and MAC %d", cell.first->id(), cell.second->id());
        m_merge_util->merge_mac_atoms(cell.first->atom, cell.second->atom, cell.first->mode);
    }
}

void FDRGN_MAC_MERGE_PHYSICAL_OP::check_mac_locations() const
{
    if (!cfg_is_on("fdrgn_mac_location_check_skip") && !FITCC_MAC_LOCATION_CHECK::check_legality(m_env, "physical"))
        fdrgn_debug_print("MAC_LOCATION_CHECK after Physical DSP Merging failed");
}
