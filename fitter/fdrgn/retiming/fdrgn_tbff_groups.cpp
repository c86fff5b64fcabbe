// Finds the registers that share a pulse, and writes widths back to them.
#include "fitter/fdrgn/retiming/fdrgn_tbff_kr.h"
#include "platform/core/internal_error.h"
#include "platform/device/dev_device.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/project/qhd_design.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/timing/sta_time_borrowing.h"
#include "platform/timing/tdb_manager.h"

#include <algorithm>

using enum TDC_PULSE_WIDTH_ENUM;

namespace {

struct PULSE_SOURCE {
    RECORD_ID record;
    TBFF_PULSE_SOURCE kind;
};

/// Walks up from the record that ends at a clock input.
PULSE_SOURCE find_pulse_source(const CDB_RE_ROUTING& routing, RECORD_ID clock_leaf)
{
    const DYGR_ROUTE_INFO& graph = routing.get_dygr_route_info();
    size_t fanin_below = 0;
    for (RECORD_ID record = routing.get_parent(clock_leaf); record != RECORD_ID::NONE;
         record = routing.get_parent(record)) {
        if (!routing.is_element(record))
            continue;
        const DEVICE_ELEMENT element = graph.get_dev_element_from_gid(routing.get_gid(record));
        if (element == DEVICE_ELEMENT::PMUX)
            return {record, TBFF_PULSE_SOURCE::PMUX};
        if (element == DEVICE_ELEMENT::LAB_RE && fanin_below > 1)
            return {record, TBFF_PULSE_SOURCE::LAB_MUX};
        fanin_below = graph.fanin_gids(routing.get_gid(record)).size();
    }
    MSG_FATAL("pmux_re_id != QGL::INVALID_ID");
}

int64_t stored_width_of(const CDB_ATOM_NODE* reg)
{
    return reg->get_parameter(ATOM_PARAMETER::PULSE_WIDTH);
}

/// An ECO or a delay-chain assignment can store any number. What is no level counts as the widest.
TDC_PULSE_WIDTH_ENUM level_of(const CDB_ATOM_NODE* reg)
{
    const int64_t width = stored_width_of(reg);
    return width < 0 || width > enum_number(TDC_PULSE_WIDTH_2) ? TDC_PULSE_WIDTH_2
                                                               : static_cast<TDC_PULSE_WIDTH_ENUM>(width);
}

std::string name_of(XY tile)
{
    return stl_sprintf("X%d_Y%d", tile.x, tile.y);
}

bool skips_partly_used_block(const DYGR_ROUTE_INFO& graph, XY tile, size_t used)
{
    const auto all = static_cast<size_t>(std::ranges::count_if(graph.gids_at(tile), [&graph](GID gid) {
        return graph.get_dev_element_from_gid(gid) == DEVICE_ELEMENT::PMUX;
    }));
    if (all == used)
        return false;
    tbff_trace("TBFF: %s routing top level block contains %d PMUX, found %d used", name_of(tile), all, used);
    return TBFF_SETTINGS::s_current.skip_partly_used_blocks;
}

void update_port_maps_and_timing(FITCC_ENV* env)
{
    static const bool is_incremental = cfg_is_on("fdrgn_tbff_use_incr_u2b2", true);
    static const bool taints_all = cfg_is_on("fdrgn_tbff_use_global_taint");
    env->enable_u2b2_routing(true);
    if (!is_incremental && taints_all)
        env->indicate_that_atom_netlist_is_modified();
    env->run_u2b2();
}

} // namespace

struct TBFF_OPTIMIZATION_KR::SURVEY {
    const CDB_RE_ROUTING& routing;
    bool is_partial_recompile;
    /// By tile, in the order in which they were met.
    std::map<XY, std::vector<RECORD_ID>> used_pmuxes;
    std::map<RECORD_ID, LEVEL> unmodifiable;
};

TBFF_OPTIMIZATION_KR::TBFF_OPTIMIZATION_KR(FITCC_ENV* env) : TBFF_OPTIMIZATION_BASE(env)
{
    if (!m_prerequisites_met)
        return;
    m_has_three_pulse_widths = env->get_chip_db_entry()->get_device().has_trait(PART_TRAIT::THREE_PULSE_WIDTHS);
    m_timing_models = load_timing_models();
    tbff_trace("TBFF: Analyzing %d corners including hold-only corners", m_timing_models.size());
    for (const TDB_TIMING_MODEL& model : m_timing_models) {
        const TDB_CORNER corner = m_corner_manager->get_internal_corner(model);
        m_pulse_values[index_of(corner)] = build_pulse_values(FDI_TIMING_MODEL::get_timing_model(corner));
    }
}

TDB_TIMING_MODELS TBFF_OPTIMIZATION_KR::get_timing_models() const
{
    return tdb_timing_models_of(sta_get_default_timing_models(true));
}

bool TBFF_OPTIMIZATION_KR::is_same_width(LEVEL a, LEVEL b) const
{
    return std::max(a, narrowest()) == std::max(b, narrowest());
}

void TBFF_OPTIMIZATION_KR::collect_pmux_groups()
{
    SURVEY survey{m_env->get_chip_db_entry()->get_routing(), QHD_DESIGN::current().is_partial_recompile(), {}, {}};
    for (const TDB_NODE* node : m_netlist->nodes())
        if (node->is_keeper() && CUT_ATOM_UTIL::is_hipi_marked_reg(node->get_atom()))
            add_register(*node, survey);

    if (survey.is_partial_recompile)
        fdrgn_debug_print("TBFF: Skipping all routing top level block because this is a partial recompile design");
    for (const auto& [tile, sources] : survey.used_pmuxes)
        settle_block(tile, sources, survey);
    tbff_trace("TBFF: found %d pmux groups to set pulse width", m_pmux_groups.size());
}

void TBFF_OPTIMIZATION_KR::add_register(const TDB_NODE& keeper, SURVEY& survey)
{
    // A register that the design gave no clock, or that an ECO has made and not yet placed or routed, has no pulse to
    // widen. Both come from the user, so neither is a broken invariant; the checks of the design report the second.
    CDB_ATOM_NODE* atom = keeper.get_atom();
    const CDB_ATOM_ITERM* clock = atom->get_input_term_by_type(INPUT_PORT::CLK);
    const RECORD_ID clock_leaf = clock && atom->is_placed() ? survey.routing.find(clock) : RECORD_ID::NONE;
    if (clock_leaf == RECORD_ID::NONE)
        return;

    const auto [source, kind] = find_pulse_source(survey.routing, clock_leaf);
    if (kind == TBFF_PULSE_SOURCE::PMUX && !m_tlb_to_pw.contains(source) && !survey.unmodifiable.contains(source)) {
        const XY tile = survey.routing.get_dygr_route_info().get_element(survey.routing.get_gid(source)).get_xy();
        survey.used_pmuxes[tile].push_back(source);
    }

    if (!atom->is_modifiable()) {
        add_unmodifiable_register(source, level_of(atom), survey);
    } else if (survey.unmodifiable.contains(source)) {
        tbff_trace("TBFF: atom belongs to an unmodifiable pmux group");
    } else {
        m_pmux_groups[source].push_back({atom, &keeper, kind, source});
        m_tlb_to_pw[source] = std::max(m_tlb_to_pw[source], level_of(atom));
    }
}

void TBFF_OPTIMIZATION_KR::add_unmodifiable_register(RECORD_ID source, LEVEL level, SURVEY& survey)
{
    const LEVEL group_level = survey.unmodifiable.emplace(source, level).first->second;
    MSG_ASSERT_TEXT(is_same_width(group_level, level),
                    m_has_three_pulse_widths
                        ? "insert.first.value() == existing_pulse"
                        : "insert.first.value() < TDC_PULSE_WIDTH_2 == existing_pulse < TDC_PULSE_WIDTH_2");
    tbff_trace("TBFF: found unmodifiable atom");
    m_pmux_groups.erase(source);
    m_tlb_to_pw.erase(source);
}

/// Either the groups of the tile become one, or none of them is optimized.
void TBFF_OPTIMIZATION_KR::settle_block(XY tile, const std::vector<RECORD_ID>& sources, const SURVEY& survey)
{
    const bool is_bound = follow_unmodifiable_groups(tile, sources, survey);
    if (survey.is_partial_recompile || is_bound ||
        skips_partly_used_block(survey.routing.get_dygr_route_info(), tile, sources.size())) {
        for (const RECORD_ID source : sources)
            m_pmux_groups.erase(source);
        tbff_trace("TBFF: %s routing top level block is skipped for pulse width change", name_of(tile));
        return;
    }

    const RECORD_ID first = sources.front();
    for (const RECORD_ID source : std::span(sources).subspan(1)) {
        for (TBFF_REGISTER_INFO& reg : m_pmux_groups.at(source)) {
            reg.m_pmux_id = first;
            m_pmux_groups[first].push_back(reg);
        }
        m_pmux_groups.erase(source);
    }
    tbff_trace("TBFF: %s routing top level block is processed, put all hipi registers under pmux %d", name_of(tile),
               format_as(first));
}

/// Answers whether the tile has any.
bool TBFF_OPTIMIZATION_KR::follow_unmodifiable_groups(XY tile, const std::vector<RECORD_ID>& sources,
                                                      const SURVEY& survey)
{
    const auto first = std::ranges::find_if(sources, [&](RECORD_ID id) { return survey.unmodifiable.contains(id); });
    if (first == sources.end())
        return false;
    const LEVEL width = survey.unmodifiable.at(*first);
    tbff_trace("TBFF: %s routing top level block contains unmodifiable PMUX group with pulse width %d", name_of(tile),
               enum_number(width));

    for (const RECORD_ID source : sources) {
        if (const auto fixed = survey.unmodifiable.find(source); fixed != survey.unmodifiable.end())
            MSG_ASSERT_TEXT(is_same_width(width, fixed->second), "unmodifiable_pw == unmodifiable_found.value()");
        else if (std::exchange(m_tlb_to_pw.at(source), width) != width)
            std::ranges::copy(m_pmux_groups.at(source), std::back_inserter(m_fix_up_registers));
    }
    return true;
}

/// The steps of the optimization reckon from the level of the group, so every register must have it.
void TBFF_OPTIMIZATION_KR::make_groups_uniform()
{
    REGISTERS strays;
    for (const auto& [group, registers] : m_pmux_groups)
        for (const TBFF_REGISTER_INFO& reg : registers)
            if (stored_width_of(reg.m_atom) != enum_number(m_tlb_to_pw.at(group)))
                strays.push_back(reg);
    apply_pulse_widths(strays);
}

void TBFF_OPTIMIZATION_KR::add_fix_up_registers(REGISTERS& changes) const
{
    if (m_fix_up_registers.empty() || !TBFF_SETTINGS::s_current.fix_up_routing_pulse_width)
        return;
    fdrgn_debug_print(
        "TBFF: changing %d hipi registers of all modifiable pmux groups to the same pulse width as unmodifiable groups",
        m_fix_up_registers.size());
    std::ranges::copy(m_fix_up_registers, std::back_inserter(changes));
}

void TBFF_OPTIMIZATION_KR::apply_pulse_widths(const REGISTERS& registers)
{
    if (registers.empty())
        return;
    for (const TBFF_REGISTER_INFO& reg : registers)
        reg.m_atom->set_parameter(ATOM_PARAMETER::PULSE_WIDTH, enum_number(m_tlb_to_pw.at(reg.m_pmux_id)));
    tbff_trace("TBFF: Changing pulse width parameter for %d atoms", registers.size());
    update_port_maps_and_timing(m_env);
}

void TBFF_OPTIMIZATION_KR::undo()
{
    collect_pmux_groups();
    REGISTERS changes;
    for (const auto& [group, registers] : m_pmux_groups) {
        m_tlb_to_pw[group] = TDC_PULSE_WIDTH_0;
        for (const TBFF_REGISTER_INFO& reg : registers) {
            if (!is_same_width(level_of(reg.m_atom), TDC_PULSE_WIDTH_0))
                changes.push_back(reg);
            else if (level_of(reg.m_atom) != TDC_PULSE_WIDTH_0)
                reg.m_atom->set_parameter(ATOM_PARAMETER::PULSE_WIDTH, enum_number(TDC_PULSE_WIDTH_0));
        }
    }
    apply_pulse_widths(changes);
    sta_create_empty_borrow_db();
}

void TBFF_OPTIMIZATION_KR_LE_FIX_UP_ONLY::optimize()
{
    fdrgn_debug_print("TBFF: Optimization running in fix_up mode");
    TDB_MANAGER::get()->set_borrow_mode(STA_BORROW_MODE::BORROW_COMPUTE);
    const TDB_TIMING_MODELS models = load_timing_models();
    tbff_trace("TBFF: Analyzing %d corners", models.size());
    const TBFF_ANALYSIS_CORNERS_GUARD saved;
    sta_set_corners_for_analysis(models, STA_DO_LONG_OR_SHORT_PATH_ANALYSIS::LONG_PATHS);
    collect_pmux_groups();
    REGISTERS changes;
    add_fix_up_registers(changes);
    apply_pulse_widths(changes);
    sta_create_empty_borrow_db();
    TDB_MANAGER::get()->set_borrow_mode(STA_BORROW_MODE::BORROW_FROM_DB);
}
