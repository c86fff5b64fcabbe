#include "fitter/fdrgn/hold/fdrgn_spar_added_delay.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/hold/fdrgn_spar_failing_arcs.h"
#include "platform/core/profiler.h"
#include "platform/device/dev_device.h"
#include "platform/engines/editor/vcm_util.h"
#include "platform/netlist/cut_lcell_util.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/timing/tdc_incr.h"

namespace {

struct FAILING_SINK {
    CDB_ATOM_ITERM* iterm;
    ARC_INFO arc;
};

std::vector<FAILING_SINK> find_hold_failures(const SPAR_STATE& spar)
{
    std::vector<FAILING_SINK> sinks;
    for (const TDB_EDGE* edge : find_reroutable_edges(spar)) {
        const ARC_INFO arc = spar.timing.init_arc_timing(edge);
        if (is_failing_slack(arc.hold_slack) && is_hold_fixable_iterm(spar.chip.get_routing(), edge->get_iterm()))
            sinks.push_back({edge->get_iterm(), arc});
    }
    return sinks;
}

bool keep_if(bool is_good, VCM& vcm)
{
    if (is_good)
        vcm.clear_checkpoint_data();
    else
        vcm.undo_all();
    return is_good;
}

// Delay chains

constexpr int FIRST_CHAIN = 1;
constexpr int SECOND_CHAIN = 2;
constexpr int THIRD_CHAIN = 4;
constexpr PICOSECONDS FIRST_CHAIN_DELAY = 100;
constexpr PICOSECONDS SECOND_CHAIN_DELAY = 225;

/// The registers of one tile share one setting.
struct DELAY_CHAIN {
    int level = 0;
    std::vector<CDB_ATOM_NODE*> registers;
};

int chain_level_for(PICOSECONDS hold_slack)
{
    return hold_slack < -SECOND_CHAIN_DELAY  ? THIRD_CHAIN
           : hold_slack < -FIRST_CHAIN_DELAY ? SECOND_CHAIN
                                             : FIRST_CHAIN;
}

bool takes_delay_chain(const CDB_ATOM_NODE* sink, const SPAR_SETTINGS& settings)
{
    return (settings.delay_chain_for_dsp && (sink->is_mac() || sink->is(ATOM_TYPE::DSP_PRIME))) ||
           (settings.delay_chain_for_ram && sink->is_ram());
}

void raise_chain(DELAY_CHAIN& chain, int level, XY tile)
{
    if (chain.registers.empty())
        fdrgn_debug_print("Set delay chain to %d at %d,%d", level, tile.x, tile.y);
    else if (level > chain.level)
        fdrgn_debug_print("Increased delay chain to %d (%d) at %d,%d", level == THIRD_CHAIN ? 3 : 2, level, tile.x,
                          tile.y);
    chain.level = std::max(chain.level, level);
}

/// The slacks were measured with the present levels, so none of those may be lowered.
void write_chain(VCM& vcm, const DELAY_CHAIN& chain)
{
    int64_t level = chain.level;
    for (const CDB_ATOM_NODE* atom : chain.registers)
        level = std::max(level, atom->get_parameter(ATOM_PARAMETER::PULSE_WIDTH));
    for (CDB_ATOM_NODE* atom : chain.registers)
        vcm.set_atom_parameter(atom, ATOM_PARAMETER::PULSE_WIDTH, level);
}

// Wire LUTs

bool wants_wirelut(const ARC_INFO& arc, const SPAR_SETTINGS& settings)
{
    return is_failing_slack(arc.hold_slack) && arc.hold_slack < -settings.wirelut_hold_failure_threshold &&
           arc.setup_slack > -arc.hold_slack;
}

/// Between the sink's driver and all the inputs on its pin.
CDB_ATOM_NODE* insert_wirelut(SPAR_STATE& spar, CDB_ATOM_ITERM* sink)
{
    const CDB_ATOM_OTERM* driver = sink->get_source(CDB_TRAVERSE::LOCAL);
    std::vector<CDB_ATOM_ITERM*> group = VCM_UTIL::get_shared_tlp_iterms(sink, spar.chip.get_routing());
    // One that gets the signal through another boundary port may get it inverted.
    std::erase_if(group, [&](const CDB_ATOM_ITERM* iterm) { return iterm->get_source(CDB_TRAVERSE::LOCAL) != driver; });
    group.push_back(sink);

    const HDB_INSTANCE_NAME* sink_name = sink->get_my_node()->get_instance_name();
    CDB_ATOM_NODE* wirelut = CUT_LCELL_UTIL::create_wire_lcell_atom(sink->get_my_node()->get_parent_netlist(),
                                                                    sink_name->create_sibling_name("~WIRELUT"));
    spar.vcm.insert_atom(wirelut);
    spar.vcm.connect(driver, {wirelut->get_id(), INPUT_PORT::DATAA});
    for (CDB_ATOM_ITERM* iterm : group)
        spar.vcm.connect(wirelut->get_single_oterm(), iterm, spar.vcm.disconnect(iterm, true).invert);
    return wirelut;
}

/// In the tile of the first neighbour that has room, which is answered.
std::optional<XY> place_beside(SPAR_STATE& spar, CDB_ATOM_NODE* atom,
                               std::initializer_list<const CDB_ATOM_NODE*> neighbours)
{
    for (const CDB_ATOM_NODE* neighbour : neighbours) {
        const std::optional<XY> tile = spar.chip.get_device().get_xy(neighbour->get_location_index());
        const VCM_FIND_LOC_RESULT found = tile ? spar.vcm.find_location_at_xy(atom, *tile) : VCM_FIND_LOC_RESULT{};
        if (found.is_success() && spar.vcm.set_location(atom, found.gid))
            return tile;
    }
    return std::nullopt;
}

bool try_wirelut(SPAR_STATE& spar, CDB_ATOM_ITERM* sink)
{
    const CDB_ATOM_NODE* source = sink->get_source()->get_my_node();
    CDB_ATOM_NODE* wirelut = insert_wirelut(spar, sink);
    const std::optional<XY> tile = place_beside(spar, wirelut, {sink->get_my_node(), source});
    const bool is_added = keep_if(tile && spar.implement().is_ok(), spar.vcm);
    if (is_added && spar.settings.debug)
        fdrgn_debug_print("Wire-LUT %s added at x=%d, y = %d", wirelut->get_string_hpath(), tile->x, tile->y);
    return is_added;
}

} // namespace

void apply_delay_chains_for_hold(SPAR_STATE& spar)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Delay chain for hold");
    if (!spar.settings.delay_chain_for_dsp && !spar.settings.delay_chain_for_ram)
        return;

    const DEV_DEVICE& device = spar.chip.get_device();
    std::map<std::pair<int, int>, DELAY_CHAIN> chains;
    int applied = 0;
    for (const FAILING_SINK& sink : find_hold_failures(spar)) {
        CDB_ATOM_NODE* source = sink.iterm->get_source()->get_my_node();
        if (device.get_element_enum(source->get_location_index()) != DEVICE_ELEMENT::BLOCK_INPUT_HIPI ||
            !source->is_modifiable() || !takes_delay_chain(sink.iterm->get_my_node(), spar.settings))
            continue;
        const XY tile = device.get_route_info().get_element(source->get_location_index()).get_xy();
        DELAY_CHAIN& chain = chains[{tile.x, tile.y}];
        raise_chain(chain, chain_level_for(sink.arc.hold_slack), tile);
        chain.registers.push_back(source);
        ++applied;
    }
    if (applied == 0)
        return;

    for (const auto& [tile, chain] : chains)
        write_chain(spar.vcm, chain);
    if (spar.settings.debug)
        fdrgn_debug_print("Num delay chain applied = %d", applied);
    keep_if(spar.vcm.implement().is_ok(), spar.vcm);
    if (spar.settings.report_fmax_per_phase)
        TDC_INCR::print_fmax_across_loaded_corners("After IRSPAR Delay Chain Applied");
}

void add_wireluts_for_hold(SPAR_STATE& spar)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Add wire-LUTs for hold");
    if (!spar.settings.add_wireluts_for_hold)
        return;

    spar.vcm.set_implement_sta_option(VCM_IMPLEMENT_STA_MODE::INCR_ONLY);
    int added = 0;
    for (const FAILING_SINK& sink : find_hold_failures(spar)) {
        // The LUT would go into the sink's netlist.
        if (!wants_wirelut(sink.arc, spar.settings) || !sink.iterm->get_my_node()->is_modifiable())
            continue;
        // Those that were added before may have slowed this path already.
        const ARC_INFO present = spar.timing.init_arc_timing(spar.timing.netlist().get_ic_edge_to_iterm(sink.iterm));
        if (wants_wirelut(present, spar.settings) && try_wirelut(spar, sink.iterm))
            ++added;
    }
    if (added > 0 && spar.settings.debug)
        fdrgn_debug_print("Num wire-LUTs added = %d", added);
    if (added > 0 && spar.settings.report_fmax_per_phase)
        TDC_INCR::print_fmax_across_loaded_corners("After IRSPAR wire-LUTs added");
    spar.vcm.set_implement_sta_option(spar.sta_mode());
}
