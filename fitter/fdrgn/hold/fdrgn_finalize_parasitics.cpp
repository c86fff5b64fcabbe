#include "fitter/fdrgn/hold/fdrgn_finalize_parasitics.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/hold/fdrgn_parasitics_apply.h"
#include "fitter/fdrgn/hold/fdrgn_parasitics_corners.h"
#include "fitter/fdrgn/stages/fdrgn_fanout_limits.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/device/dev_device.h"
#include "platform/fitter/cut_atom_dumper.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/fitcc_tdc_utility.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/inert/housekeeping.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/qhd_design.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/timing/tdb_manager.h"
#include "platform/timing/tdc_incr.h"
#include "platform/timing/tdc_taint_manager.h"

#include <span>

bool FDRGN_FINALIZE_PARASITICS::has_written_out_tdb = false;

namespace {

bool is_verbose()
{
    return cfg_is_on("route_fixup_flow_verbose");
}

std::vector<TDB_CORNER> select_corners_twice(const CDB_CHIP_DB_ENTRY& chip)
{
    if (is_verbose()) {
        CUT_ATOM_DUMPER(chip).dump_current_atom_netlist("routing_fixup_parasitics_atom_netlist.echo");
        CUT_ATOM_DUMPER(chip).dump_routing("routing_fixup_parasitics_before.echo");
    }
    const std::vector<TDB_CORNER> selected =
        PARASITICS_CORNER_FILTER{chip.get_device().has_trait(PART_TRAIT::HAS_VID_CORNERS)}.select();
    std::vector<TDB_CORNER> corners = selected;
    corners.insert(corners.end(), selected.begin(), selected.end());
    return corners;
}

/// The timer has none of the parameters that readers of this line expect.
void print_analysis_parameters()
{
    fdrgn_debug_print("TAN Parameters: 0 0, 0 0, 0 0, 0 0, 0 0 0 0, 0 0 0 0, 0 0 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, None");
}

void unload_timing_models()
{
    fdrgn_debug_print("do_post_finalize_hold_fixing calls timing model unload");
    PTI_DEM::shutdown();
}

/// The last element of its route, or else where its atom stands.
GID element_of(const CDB_RE_ROUTING& routing, const CDB_ATOM_ITERM* iterm)
{
    RECORD_ID record = routing.find(iterm);
    while (record != RECORD_ID::NONE && !routing.is_element(record))
        record = routing.get_parent(record);
    return record == RECORD_ID::NONE ? iterm->get_my_node()->get_location_index() : routing.get_gid(record);
}

/// One walk over some corners.
class PARASITICS_PASS {
public:
    explicit PARASITICS_PASS(FITCC_ENV* env)
        : m_env(env), m_chip(*env->get_chip_db_entry()), m_applier(QHD_DESIGN::current())
    {
    }

    /// Answers how many of them it got to.
    size_t fix_corners(std::span<const TDB_CORNER> corners)
    {
        for (size_t index = 0; index < corners.size(); ++index) {
            fix_corner(corners[index]);
            if (m_serializes_corners && has_added_wires()) {
                fdrgn_debug_print(
                    "Stop this round of hold parasitic fixing to save runtime from DAT on other corners.");
                return index + 1;
            }
            // The timer keeps all corners together, so the first write stands for the others.
            if (m_serializes_corners && index == 0)
                FITCC_TDC_UTILITY::write_tdb_netlist_to_disk();
            if (m_has_stopped)
                return index;
        }
        return corners.size();
    }

    bool is_all_fixed() const { return m_all_fixed; }
    bool has_added_wires() const { return m_applier.get_wire_count() > 0; }
    bool wants_another_pass() const { return has_added_wires() && !m_has_stopped; }

    void finish(bool is_last_pass)
    {
        fdrgn_debug_print(m_all_fixed ? "All hold failures are fixed." : "Some hold failures remain.");
        if (is_last_pass)
            check_and_preserve();
        fdrgn_debug_print("%d dangling wires were added to fix hold failures.", m_applier.get_wire_count());
        if (has_added_wires())
            update_port_maps_and_delays();
    }

private:
    void fix_corner(TDB_CORNER corner)
    {
        const TDB_CONDITIONS conditions = tdb_conditions_of(corner);
        fdrgn_debug_print("Checking corner %s_%dV_%dcc", conditions.is_slow ? "slow" : "fast", conditions.millivolts,
                          conditions.celsius);
        m_env->get_tdc_utility_or_create_if_necessary();
        unload_timing_models();
        const std::vector<HOLD_EDGE> edges = measure_hold_edges(corner);
        store_sensitive_slacks(edges);

        const PARASITICS_SEARCH_RESULT found = find_parasitic_wires(m_chip, corner, edges, m_serializes_corners);
        m_all_fixed &= !found.has_abandoned_any;
        m_has_stopped = found.has_too_many;
        const int count_before = m_applier.get_wire_count();
        for (const PARASITIC_FAILURE& failure : found.failures)
            m_all_fixed &= m_applier.apply(failure);
        fdrgn_debug_print("Added %d wires to fix this corner.", m_applier.get_wire_count() - count_before);
    }

    void store_sensitive_slacks(const std::vector<HOLD_EDGE>& edges)
    {
        const GEN_PROFILE_SCOPE scope("FDRGN", "Storing slacks for GID");
        const PICOSECONDS sensitive = cfg_get_int_value("route_fixup_flow_parasitics_sensitive_hold_slack_ps", 200);
        for (const HOLD_EDGE& edge : edges) {
            const GID element = edge.slack < sensitive ? element_of(m_chip.get_routing(), edge.iterm) : GID::NONE;
            if (element == GID::NONE)
                continue;
            PICOSECONDS& lowest = m_sensitive_slacks.try_emplace(element, edge.slack).first->second;
            lowest = std::min(lowest, edge.slack);
        }
    }

    void check_and_preserve()
    {
        if (is_verbose())
            CUT_ATOM_DUMPER(m_chip).dump_routing("routing_fixup_parasitics_after.echo");
        fdrgn_check_fanout_limits(m_env);
        for (const auto& [element, slack] : m_sensitive_slacks)
            m_chip.get_preserved_router_slacks().add({element, 0, to_seconds(slack)});
    }

    void update_port_maps_and_delays()
    {
        if (cfg_is_on("route_fixup_parasitics_run_incremental_u2b2", true))
            m_env->run_u2b2();
        if (!cfg_is_on("route_fixup_parasitics_run_incremental_dat", true)) {
            m_env->indicate_that_atom_netlist_is_modified();
            return;
        }
        MSG_ASSERT_TEXT(!m_serializes_corners,
                        "Incremental DAT currently not working with serialized TDB loading / writing.");
        const GEN_PROFILE_SCOPE scope("FDRGN", "Incremental DAT");
        TDC_INCR::update_timing();
        tdc_get_atom_netlist_taint_manager()->indicate_tdc_reflects_atom_netlist_exactly();
    }

    FITCC_ENV* m_env;
    CDB_CHIP_DB_ENTRY& m_chip;
    PARASITICS_APPLIER m_applier;
    const bool m_serializes_corners = cfg_is_on("parasitic_fixup_serialize_tdb_corners");
    std::map<GID, PICOSECONDS> m_sensitive_slacks;
    bool m_all_fixed = true;
    bool m_has_stopped = false;
};

/// Those that there are.
std::span<const TDB_CORNER> half_from(std::span<const TDB_CORNER> corners, size_t first)
{
    const size_t begin = std::min(first, corners.size());
    return corners.subspan(begin, std::min(corners.size() / 2, corners.size() - begin));
}

} // namespace

bool FDRGN_FINALIZE_PARASITICS::run(FITCC_ENV* env, std::vector<TDB_CORNER> corners, int first)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "FDRGN_EXPERT::do_post_finalize_hold_fixing", "Postfit - Other");
    if (RAPID_RECOMPILE_OP::did_spar_give_up()) {
        RAPID_RECOMPILE_OP::set_spar_give_up_flag(false);
        has_written_out_tdb = true;
        tdc_get_atom_netlist_taint_manager()->indicate_tdc_reflects_atom_netlist_exactly();
        return true;
    }
    auto next = static_cast<size_t>(first);
    if (corners.empty()) {
        run_incremental_dat_after_spar(env);
        corners = select_corners_twice(*env->get_chip_db_entry());
        next = 0;
    }

    bool all_fixed = true;
    for (bool is_last_pass = false; !is_last_pass;) {
        fdrgn_debug_print("Performing post finalize hold fixing operations...");
        print_analysis_parameters();
        unload_timing_models();
        PARASITICS_PASS pass(env);
        next += pass.fix_corners(half_from(corners, next));
        is_last_pass = !pass.wants_another_pass() || half_from(corners, next).empty();
        pass.finish(is_last_pass);
        all_fixed &= pass.is_all_fixed();
    }
    return all_fixed;
}
