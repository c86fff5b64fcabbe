#include "platform/fitter/fmain_vpr_facade.h"

#include "platform/core/messages.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_parameters.h"
#include "platform/engines/placer/placer.h"
#include "platform/engines/router/rcf_interface_wrapper.h"
#include "platform/engines/router/vodaz.h"
#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/cmp_facade.h"
#include "platform/fitter/fitcc_atom_mod_drc.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/hold_fixup.h"
#include "platform/fitter/packing/frams.h"
#include "platform/fitter/packing/sector_clock_gates.h"
#include "platform/fitter/pflow_env.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/assignments.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"

namespace {

constexpr int MAX_HOLD_PASSES = 8;

FITCC_ENV& env()
{
    return *FITCC_ENV::get_env();
}

CDB_CHIP_DB_ENTRY& chip()
{
    return *env().get_chip_db_entry();
}

std::vector<CDB_ATOM_ITERM*> unrouted_sinks()
{
    return route_find_unrouted(chip().get_routing(), *env().get_atom_netlist());
}

std::vector<CDB_ATOM_NODE*> unplaced_cells()
{
    std::vector<CDB_ATOM_NODE*> atoms = env().get_atom_netlist()->nodes();
    std::erase_if(atoms, [](const CDB_ATOM_NODE* atom) {
        return !atom->needs_site() || atom->is_placed() || atom->is_route_register();
    });
    return atoms;
}

bool refuse_unplaced(const std::vector<CDB_ATOM_NODE*>& atoms)
{
    if (!atoms.empty())
        msg_error("{} node(s) have no location, among them {}", atoms.size(), atoms.front()->get_string_hpath());
    return atoms.empty();
}

bool place_new_cells()
{
    return refuse_unplaced(place_near(unplaced_cells()));
}

void erase_routes_of_moved_cells()
{
    CDB_RE_ROUTING& routing = chip().get_routing();
    if (routing.empty())
        return;
    CDB_RE_ROUTING_MODIFIER modifier(routing, "placement");
    for (const CDB_ATOM_ITERM* sink : unrouted_sinks())
        if (const RECORD_ID leaf = routing.find(sink); leaf != RECORD_ID::NONE)
            modifier.erase_leaf(leaf);
}

std::string counted(int count, std::string_view one, std::string_view many)
{
    return fmt::format("{} {}", count, count == 1 ? one : many);
}

std::string why_negotiation_stopped(const VODAZ::IR_NEGOTIATION_END& end)
{
    return fmt::format("negotiation stopped after {}, {}, with {} still used by more than one net",
                       counted(end.passes, "pass", "passes"),
                       end.reached_pass_limit ? "the most it makes" : "as overuse no longer fell",
                       counted(end.overused_elements, "element", "elements"));
}

/// A line for each pass of the router, as the user waits for a route that may not be found, and within a long pass one
/// every few seconds. The last pass after a failed negotiation can take long, so its line comes first.
void show_routing_passes(VODAZ::IR_PARAMS& params)
{
    const double seconds_between_lines = cfg_get_int_value("vpr_router_milliseconds_between_lines", 2'000) / 1e3;
    struct PASSES {
        int count = 0;
        int under_way = 1;
        GEN_STOPWATCH stopwatch;
        GEN_STOPWATCH since_line;
    };
    const auto passes = std::make_shared<PASSES>();
    params.on_pass = [passes](int overused) {
        msg_info("    Routing pass {}: {} overused element{}, {:.2f} s", ++passes->count, overused,
                 overused == 1 ? "" : "s", passes->stopwatch.seconds());
        passes->under_way = passes->count + 1;
        passes->since_line.restart();
    };
    params.on_negotiation_end = [passes](const VODAZ::IR_NEGOTIATION_END& end) {
        msg_info("    Routing pass {}: {}; routing their {} anew where nothing is shared, {:.2f} s", ++passes->count,
                 why_negotiation_stopped(end), counted(end.connections_to_reroute, "connection", "connections"),
                 passes->stopwatch.seconds());
        passes->under_way = passes->count;
        passes->since_line.restart();
    };
    params.on_progress = [passes, seconds_between_lines](int connections_left) {
        if (passes->since_line.seconds() < seconds_between_lines)
            return;
        msg_info("    Routing pass {}: {} left, {:.2f} s", passes->under_way,
                 counted(connections_left, "connection", "connections"), passes->stopwatch.seconds());
        passes->since_line.restart();
    };
}

/// A device that was given fewer tracks than its size gets by default is pointed to those first.
std::string what_to_give_the_device()
{
    const DEV_PARAMETERS& device = chip().get_device().get_parameters();
    const int usual = dev_default_tracks(device.width, device.height);
    const std::string more_tracks =
        device.tracks < usual ? fmt::format("more tracks, such as the {} that a device of {}x{} tiles has by default",
                                            usual, device.width, device.height)
                              : std::string("more tracks");
    return fmt::format("Give the device {} (--tracks, or project_new -tracks), or more tiles (--size, or project_new "
                       "-size).",
                       more_tracks);
}

/// The placer's progress as that of the fit, in quarters.
auto report_placement_progress()
{
    constexpr int QUARTER = 25;
    return [next = QUARTER](int percent) mutable {
        for (; next <= percent; next += QUARTER)
            env().report_fitter_status(next, FITTER_STAGE::PLACE_AND_ROUTE);
    };
}

bool route_sinks(const std::vector<CDB_ATOM_ITERM*>& sinks, bool place_fabric_registers)
{
    if (sinks.empty())
        return true;
    // The engine's runs obey the constraints that periphery planning keeps for them.
    const RCF_CURRENT_WRAPPER_SCOPE constraints(PFLOW_ENV::get()->get_dynamic_router_constraints());
    VODAZ::IR_PARAMS params{.timing_driven = env().tdc_is_on(),
                            .place_fabric_registers = place_fabric_registers,
                            .aggressive_routability = true};
    params.most_passes = std::max(1, cfg_get_int_value("vpr_router_most_passes", params.most_passes));
    show_routing_passes(params);
    VODAZ::INCREMENTAL_ROUTER router(chip(), params);
    for (CDB_ATOM_ITERM* sink : sinks)
        router.add_connection(sink);
    const VODAZ::IR_RESULT result = router.route_all_new_connections();
    router.commit();
    if (!result.routing_succeeded())
        msg_error("Cannot route {} of {} connections with {} tracks{}: {}. {}", result.unrouted.size(), sinks.size(),
                  chip().get_device().get_parameters().tracks,
                  result.unrouted.empty()
                      ? ""
                      : ", among them one to " + result.unrouted[0]->get_my_node()->get_string_hpath(),
                  fmain_why_routing_failed(result), what_to_give_the_device());
    return result.routing_succeeded();
}

// A fabric register that was taken off an element which its route has kept goes back there: some must stay on the
// site next to the block that they serve.
void reseat_fabric_registers()
{
    const CDB_RE_ROUTING& routing = chip().get_routing();
    for (const RECORD_ID root : routing.roots()) {
        for (const RECORD_ID record : routing.subtree(root)) {
            const GID site = routing.get_gid(record);
            CDB_ATOM_NODE* atom =
                env().get_atom_netlist()->get_atom_by_id(RAPID_RECOMPILE_OP::get_placed_hipi_atom_id(site));
            if (atom && !atom->is_placed())
                atom->set_location_index(site);
        }
    }
}

std::vector<CDB_ATOM_ITERM*> sinks_unrouted_or_behind_unplaced_registers()
{
    std::vector<CDB_ATOM_ITERM*> sinks;
    const auto is_unplaced = [](const CDB_ATOM_ITERM* end) { return !end->get_my_node()->is_placed(); };
    for (const CDB_ATOM_NODE* atom : env().get_atom_netlist()->nodes()) {
        for (CDB_ATOM_ITERM* sink : atom->iterms()) {
            if (!route_is_needed(sink))
                continue;
            const std::vector<CDB_ATOM_ITERM*> ends = route_segments_of(sink);
            if (!route_is_complete(chip().get_routing(), sink) || std::any_of(ends.begin(), ends.end(), is_unplaced))
                sinks.push_back(sink);
        }
    }
    return sinks;
}

bool repair_hold_once()
{
    const std::vector<ATOM_ID> modified = fmain_repair_hold_once(chip());
    std::vector<ATOM_ID>& all_modified = RAPID_RECOMPILE_OP::get_spar_modified_atom_ids();
    all_modified.insert(all_modified.end(), modified.begin(), modified.end());
    return !modified.empty();
}

bool is_hold_repair_wanted()
{
    const HDB_OPTION* option = HDB_OPTION::get_option(PROJECT_OPTION::OPTIMIZE_HOLD_TIMING);
    return env().tdc_is_on() && !(option && option->get_enum_value() == OPTION_VALUE::OFF);
}

// Violations that remain do not fail the run; the give-up flag tells of them.
bool route_and_repair_hold()
{
    reseat_fabric_registers();
    if (!route_sinks(sinks_unrouted_or_behind_unplaced_registers(), true))
        return false;
    if (!is_hold_repair_wanted())
        return true;
    for (int pass = 0; pass < MAX_HOLD_PASSES && !fmain_hold_is_met(); ++pass)
        if (!repair_hold_once())
            break;
    RAPID_RECOMPILE_OP::set_spar_give_up_flag(!fmain_hold_is_met());
    return true;
}

bool can_site_fabric_registers()
{
    if (chip().get_device().has_fabric_registers())
        return true;
    const std::vector<CDB_ATOM_NODE*> atoms = env().get_atom_netlist()->nodes();
    const auto found = std::ranges::find_if(atoms, &CDB_ATOM_NODE::is_route_register);
    if (found != atoms.end())
        msg_error("{} is a fabric register, and this device family has none", (*found)->get_string_hpath());
    return found == atoms.end();
}

void sweep_dangling_lcells()
{
    std::vector<CDB_ATOM_NODE*> pending = env().get_atom_netlist()->nodes();
    while (!pending.empty()) {
        CDB_ATOM_NODE* atom = pending.back();
        pending.pop_back();
        if (!atom->is_live() || !atom->is_lcell() || atom->has_fanout(CDB_TRAVERSE::LOCAL) ||
            !env().get_atom_mod_drc()->atom_mod_allowed_for_operation(atom, ATOM_MOD_OPERATION::DELETE_OR_MERGE))
            continue;
        for (const CDB_ATOM_ITERM* iterm : atom->iterms())
            if (const CDB_ATOM_OTERM* source = iterm->get_source())
                pending.push_back(source->get_my_node());
        env().get_algorithm_independent_amu()->delete_atom(atom);
    }
}

class ENGINE_FACADE final : public FMAIN_VPR_FACADE {
public:
    void unload() override { m_next_route = ROUTE_KIND::PLAIN; }

    void prepare_route() override
    {
        m_next_route = RAPID_RECOMPILE_OP::is_recompile_hold_fixup_flow() ? ROUTE_KIND::HOLD_FIXUP : ROUTE_KIND::PLAIN;
    }
    void prepare_fixup_route() override { m_next_route = ROUTE_KIND::PLACE_FIXUP; }
    void prepare_finalize() override { m_next_route = ROUTE_KIND::HOLD_FIXUP; }

    bool place() override
    {
        if (!can_site_fabric_registers())
            return false;
        // Where a LUTRAM's data register belongs on its input mux, only the plan stage can make new LUTRAMs.
        if (env().get_base_family_code() != FAMILY::KR)
            FRAMS().perform_lutram_conversion();
        place_mark_global_clocks();
        const PLACE_RESULT result =
            place_design({.seed = env().get_cmp()->get_seed(),
                          .timing_driven = env().tdc_is_on(),
                          .keep_placed_atoms = RAPID_RECOMPILE_OP::is_user_rapid_recompile_flow(),
                          .on_progress = report_placement_progress()});
        if (!result.ok()) {
            msg_error("{}", result.failure);
            return false;
        }
        fmain_split_gated_clocks(&env());
        erase_routes_of_moved_cells();
        return true;
    }

    bool global_route() override
    {
        std::vector<CDB_ATOM_ITERM*> sinks = unrouted_sinks();
        std::erase_if(sinks, [](const CDB_ATOM_ITERM* sink) { return !sink->is_global(); });
        return route_sinks(sinks, false);
    }

    bool route() override
    {
        if (m_next_route == ROUTE_KIND::PLACE_FIXUP ? !place_new_cells() : !refuse_unplaced(unplaced_cells()))
            return false;
        return m_next_route == ROUTE_KIND::HOLD_FIXUP ? route_and_repair_hold() : route_sinks(unrouted_sinks(), false);
    }

    bool finalize() override { return route(); }
    bool post_place_operation() override { return place_new_cells(); }

    bool is_advanced_physical_optimization_enabled() const override
    {
        return cfg_is_on("vpr_advanced_physical_optimization", true);
    }

    void begin_run(VPR_RUN_MODE) override { unload(); }
    void end_run(VPR_RUN_MODE) override { unload(); }

    void run_bsyn_step(std::string_view step) override
    {
        if (step == "sweep")
            sweep_dangling_lcells();
    }

    bool run_fixup() override
    {
        sweep_dangling_lcells();
        prepare_fixup_route();
        return route();
    }

    bool route_fixup_iteration(bool& changed, bool& converged) override
    {
        if (!route_sinks(unrouted_sinks(), false))
            return false;
        changed = is_hold_repair_wanted() && repair_hold_once();
        converged = fmain_hold_is_met();
        return true;
    }

private:
    enum class ROUTE_KIND { PLAIN, PLACE_FIXUP, HOLD_FIXUP };

    ROUTE_KIND m_next_route = ROUTE_KIND::PLAIN;
};

} // namespace

std::shared_ptr<FMAIN_VPR_FACADE> FMAIN_VPR_FACADE::create()
{
    return std::make_shared<ENGINE_FACADE>();
}

std::string fmain_why_routing_failed(const VODAZ::IR_RESULT& result)
{
    switch (result.failure) {
    case VODAZ::IR_FAILURE::CLOCK_OVERUSE: return "the clock network has no free way left to them";
    case VODAZ::IR_FAILURE::NO_REGISTER_SITE: return "a fabric register on their way found no site";
    default:
        return result.negotiation_end ? why_negotiation_stopped(*result.negotiation_end) +
                                            ", and routing without sharing found no way for these"
                                      : "no way leads to them";
    }
}
