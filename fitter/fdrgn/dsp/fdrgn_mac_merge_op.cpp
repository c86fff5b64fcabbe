#include "fitter/fdrgn/dsp/fdrgn_mac_merge_op.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/dsp/fdrgn_dsp_floorplan_check.h"
#include "fitter/fdrgn/dsp/fdrgn_mac_merge_dump.h"
#include "fitter/fdrgn/dsp/fdrgn_qdsp_merge_util.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/fitter/fitcc_device.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/project/assignments.h"

#include <algorithm>
#include <array>

namespace {

// One entry for each merge type: the mode that it merges, and how many MACs one DSP location then takes. Every family
// here merges only independent 18x18 multipliers, two to a location.
constexpr int MERGE_TYPES = 3;
constexpr std::array<MAC_MODE, MERGE_TYPES> merge_modes{
    MAC_MODE::CDB_MAC_MODE_M18X18_FULL, MAC_MODE::CDB_MAC_MODE_M18X18_FULL, MAC_MODE::CDB_MAC_MODE_M18X18_FULL};
constexpr std::array<int, MERGE_TYPES> max_macs_per_dsp_loc{2, 2, 2};

/// Those with the least room come first, and a group stays together.
void sort_for_placement(FDRGN_DSP_FLOORPLAN& floorplan)
{
    const auto key = [&floorplan](const FDRGN_MAC_MERGE_MAC_INFO* mac) {
        const BBOX& box = mac->location_constraint;
        const int size = box.is_valid() ? fdrgn_area_of(box) : floorplan.device().get_grid_area();
        return std::tuple(size, mac->mode, mac->group, mac->id());
    };
    std::sort(floorplan.macs().begin(), floorplan.macs().end(), [&key](auto* a, auto* b) { return key(a) < key(b); });
}

} // namespace

bool fdrgn_is_mac_merge_allowed()
{
    const HDB_OPTION* mode = HDB_OPTION::get_option(PROJECT_OPTION::DSP_MERGE_MODE);
    return !mode || mode->get_enum_value() == OPTION_VALUE::OFF;
}

bool fdrgn_fit_merges_macs()
{
    return cfg_is_on("use_physical_mac_merge") || (fdrgn_is_mac_merge_allowed() && !cfg_is_on("fitcc_mac_merge_skip"));
}

FDRGN_MAC_MERGE_OP::FDRGN_MAC_MERGE_OP(FITCC_ENV* env, bool estimate_only)
    : m_env(env), m_estimate_only(estimate_only), m_debug(cfg_is_on("fdrgn_mac_merge_debug"))
{
    MSG_ASSERT(m_env != nullptr);
    m_merge_util = FDRGN_QDSP_MERGE_UTIL_INTERFACE::create(env);
}

FDRGN_MAC_MERGE_OP::~FDRGN_MAC_MERGE_OP() = default;

bool FDRGN_MAC_MERGE_OP::work()
{
    if (cfg_is_on("use_physical_mac_merge")) {
        fdrgn_debug_print("FDRGN_MAC_MERGE: Physical MAC merging is ON. Normal merge won't run.");
        return true;
    }
    fdrgn_debug_print("FDRGN_MAC_MERGE: Performing MAC Merging.");
    MSG_ASSERT(!m_estimate_only);
    if (m_debug)
        fdrgn_dump_mac_netlist(m_env, "fdrgn_mac_pre_merge.echo");
    FDRGN_DSP_DEVICE device = FDRGN_DSP_DEVICE::describe(m_env->get_device()->get_dev_device());
    if (device.num_dsp_locations == 0)
        return true;

    const FDRGN_DSP_FLOORPLAN& floorplan = m_dsp_floorplan.emplace(m_env, std::move(device), *m_merge_util);
    gather_mac_info();
    const bool all_placed = place_macs();
    const auto used = [&] { return all_placed ? floorplan.count_used_locations() : 0; };
    const bool ok = all_placed && fdrgn_check_floorplan(floorplan);
    if (m_debug)
        fdrgn_debug_print("FDRGN_MAC_DEBUG: Initial floorplan check uses %d MACs", used());
    if (ok && !fdrgn_packs_dsps_for_density()) {
        spread_macs();
        MSG_ASSERT_TEXT(fdrgn_check_floorplan(floorplan), "check_floorplan(&num_dsp_locations_used)");
    }
    if (m_debug)
        fdrgn_dump_logical_mac_merge(floorplan);
    if (ok)
        perform_merges();

    fdrgn_debug_print("FDRGN_MAC_MERGE: MAC Merging finished with %d MAC atoms (down from %d)", used(),
                      floorplan.macs().size());
    if (m_debug)
        fdrgn_dump_mac_netlist(m_env, "fdrgn_mac_post_merge.echo");
    return ok;
}

void FDRGN_MAC_MERGE_OP::gather_mac_info()
{
    for (MAC_INFO* mac : m_dsp_floorplan->macs()) {
        if (mac->chain_id)
            continue;
        std::vector<MAC_INFO*> others = m_dsp_floorplan->walk_up_chain(*mac);
        for (MAC_INFO* later : m_dsp_floorplan->walk_down_chain(*mac))
            others.push_back(later);
        m_dsp_floorplan->add_chain(*mac, others);
    }
    m_dsp_floorplan->group_compatible_nodes();
    sort_for_placement(*m_dsp_floorplan);
}

bool FDRGN_MAC_MERGE_OP::place_macs()
{
    bool all_placed = true;
    for (MAC_INFO* mac : m_dsp_floorplan->macs()) {
        if (m_debug)
            fdrgn_debug_print("\tFDRGN_MAC_DEBUG: Placing MAC %d", mac->id());
        mac->has_been_placed = find_placement_for_given_mac(*mac, true);
        if (mac->has_been_placed)
            continue;
        fdrgn_debug_print("Warning: Could not place block %s", mac->name());
        print_constraints_on_atom_for_debug(*mac);
        all_placed = false;
    }
    if (!all_placed)
        fdrgn_print_user_nofit_message(*m_dsp_floorplan);
    return all_placed;
}

bool FDRGN_MAC_MERGE_OP::find_placement_for_given_mac(MAC_INFO& mac, bool may_share)
{
    for (CELL& cell : m_dsp_floorplan->cells())
        if ((may_share || !cell.first) && place_mac_at_xy_location_if_legal(mac, cell))
            return true;
    return false;
}

bool FDRGN_MAC_MERGE_OP::place_mac_at_xy_location_if_legal(MAC_INFO& mac, CELL& cell) const
{
    if (cell.second || !m_dsp_floorplan->allows(mac, cell.tile))
        return false;
    if (cell.first && (cell.first->group != mac.group || !m_dsp_floorplan->compatible(*cell.first, mac)))
        return false;
    (cell.first ? cell.second : cell.first) = &mac;
    return true;
}

/// A chain stays packed, since it would only get longer.
void FDRGN_MAC_MERGE_OP::spread_macs()
{
    int spare = m_dsp_floorplan->device().num_dsp_locations - m_dsp_floorplan->count_used_locations();
    for (CELL& cell : m_dsp_floorplan->cells()) {
        if (spare > 0 && cell.second && !cell.first->chain_id && find_placement_for_given_mac(*cell.second, false)) {
            cell.second = nullptr;
            --spare;
        }
    }
}

void FDRGN_MAC_MERGE_OP::perform_merges()
{
    for (const CELL& cell : m_dsp_floorplan->cells())
        if (cell.second)
            m_merge_util->merge_mac_atoms(cell.first->atom, cell.second->atom, cell.first->mode);
}

uint64_t FDRGN_MAC_MERGE_OP::estimate_min_macs_required(const std::vector<CDB_ATOM_NODE*>& atom_list) const
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "FDRGN_MAC_MERGE_OP::estimate_min_macs_required");
    MSG_ASSERT_TEXT(m_estimate_only, "m_estimate_only");
    MSG_ASSERT_TEXT(!atom_list.empty(), "!atom_list->empty()");

    // Each open bucket stands for a DSP location that can take more; its first atom is the one to match.
    using dsp_bucket = std::vector<const CDB_ATOM_NODE*>;
    uint64_t count = 0;
    std::array<std::vector<dsp_bucket>, MERGE_TYPES> buckets;
    for (const CDB_ATOM_NODE* atom : atom_list) {
        if (!atom || !fdrgn_is_dsp_atom(atom))
            continue;
        const MAC_MODE mode = m_merge_util->get_mergeable_mode_of_atom(atom);
        if (mode == MAC_MODE::NOT_MERGEABLE) {
            ++count;
            continue;
        }
        const auto imerge_type = static_cast<int>(std::ranges::find(merge_modes, mode) - merge_modes.begin());
        MSG_ASSERT_TEXT(imerge_type < MERGE_TYPES, "imerge_type >= 0");
        MSG_ASSERT_TEXT(max_macs_per_dsp_loc[imerge_type] > 0, "max_macs_per_dsp_loc[imerge_type] > 0");
        const auto capacity = static_cast<size_t>(max_macs_per_dsp_loc[imerge_type]);
        if (capacity == 1) {
            ++count;
            continue;
        }

        std::vector<dsp_bucket>& open = buckets[imerge_type];
        const auto found = std::ranges::find_if(
            open, [&](const dsp_bucket& bucket) { return m_merge_util->can_merge_mac_atoms(bucket.front(), atom); });
        if (found == open.end()) {
            open.push_back({atom});
            continue;
        }
        MSG_ASSERT_TEXT(found->size() < capacity, "dsp_bucket.size() < max_macs_per_dsp_loc[imerge_type]");
        if (found->size() + 1 < capacity) {
            found->push_back(atom);
            continue;
        }
        // The atom fills the location, which the last open one takes the place of.
        ++count;
        if (found != open.end() - 1)
            *found = std::move(open.back());
        open.pop_back();
    }
    for (const std::vector<dsp_bucket>& open : buckets)
        count += open.size();
    return count;
}
