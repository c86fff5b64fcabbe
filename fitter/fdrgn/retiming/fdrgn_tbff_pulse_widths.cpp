// Chooses each group's width. A group has the most restrictive answer over its registers and the corners.
#include "fitter/fdrgn/retiming/fdrgn_tbff_kr.h"
#include "platform/core/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/timing/sta_slack_calculator.h"
#include "platform/timing/sta_time_borrowing.h"
#include "platform/timing/tdb_manager.h"

#include <algorithm>
#include <functional>
#include <set>

using enum TDC_PULSE_WIDTH_ENUM;

namespace {

TBFF_REGISTER_INFO::SLACKS hold_slacks_of(const TBFF_REGISTER_INFO& reg)
{
    TBFF_REGISTER_INFO::SLACKS slacks;
    for (const TDB_CORNER corner : TDB_CORNERS)
        slacks[index_of(corner)] = STA_SLACK_CALCULATOR().get_worst_slack(reg.m_tdb_node, STA_SCOPE::hold(corner));
    return slacks;
}

} // namespace

void TBFF_OPTIMIZATION_KR::optimize()
{
    const TBFF_SETTINGS& settings = TBFF_SETTINGS::s_current;
    const TBFF_ANALYSIS_CORNERS_GUARD saved;
    collect_pmux_groups();
    make_groups_uniform();
    measure_hold_slack();
    widen_pulse_widths();
    if (!settings.open_pulse_only) {
        compute_optimal_borrow();
        if (!settings.skip_tightening_pulse) {
            collect_optimal_borrow();
            tighten_pulse_widths();
        }
    }
    if (!settings.skip_hold_recheck)
        recheck_hold_violations();
}

void TBFF_OPTIMIZATION_KR::set_level(RECORD_ID group, LEVEL level, REGISTERS& changes)
{
    if (std::exchange(m_tlb_to_pw.at(group), level) != level)
        std::ranges::copy(m_pmux_groups.at(group), std::back_inserter(changes));
}

void TBFF_OPTIMIZATION_KR::measure_hold_slack()
{
    TDB_MANAGER::get()->set_borrow_mode(STA_BORROW_MODE::BORROW_OFF);
    sta_set_corners_for_analysis(m_timing_models, STA_DO_LONG_OR_SHORT_PATH_ANALYSIS::SHORT_PATHS);
    for (auto& [group, registers] : m_pmux_groups)
        for (TBFF_REGISTER_INFO& reg : registers)
            reg.m_hold_slack_before = hold_slacks_of(reg);
}

/// A wider pulse takes from the hold slack what its maximum grows by.
TDC_PULSE_WIDTH_ENUM TBFF_OPTIMIZATION_KR::find_widest_level(const TBFF_REGISTER_INFO& reg, LEVEL present) const
{
    LEVEL widest = TDC_PULSE_WIDTH_2;
    for (const TDB_CORNER corner : TDB_CORNERS) {
        const std::optional<PICOSECONDS> slack = reg.m_hold_slack_before[index_of(corner)];
        if (!slack)
            continue;
        if (*slack <= 0) {
            tbff_trace("TBFF: find hold violation, skip widening pulse width for current tbff");
            return present;
        }
        const TBFF_PULSE_VALUES& values = m_pulse_values[index_of(corner)];
        const PICOSECONDS affordable = values.at(reg.m_pulse_source_kind, present).max + *slack;
        if (affordable < values.at(reg.m_pulse_source_kind, TDC_PULSE_WIDTH_1).max)
            return TDC_PULSE_WIDTH_0;
        if (affordable < values.at(reg.m_pulse_source_kind, TDC_PULSE_WIDTH_2).max)
            widest = TDC_PULSE_WIDTH_1;
    }
    return widest;
}

void TBFF_OPTIMIZATION_KR::widen_pulse_widths()
{
    REGISTERS changes;
    for (const auto& [group, registers] : m_pmux_groups) {
        LEVEL level = TDC_PULSE_WIDTH_2;
        for (auto reg = registers.begin(); reg != registers.end() && level != TDC_PULSE_WIDTH_0; ++reg)
            level = std::min(level, find_widest_level(*reg, m_tlb_to_pw.at(group)));
        level = std::max(level, narrowest());
        tbff_trace("TBFF: pmux %d group pulse width is set to level %d", format_as(group), enum_number(level));
        set_level(group, level, changes);
    }
    add_fix_up_registers(changes);
    apply_pulse_widths(changes);
}

void TBFF_OPTIMIZATION_KR::compute_optimal_borrow() const
{
    TDB_MANAGER::get()->set_borrow_mode(STA_BORROW_MODE::BORROW_COMPUTE);
    TDB_TIMING_MODELS setup_models = m_timing_models;
    std::erase_if(setup_models, std::mem_fn(&TDB_TIMING_MODEL::is_hold_only_corner));
    sta_set_corners_for_analysis(setup_models, STA_DO_LONG_OR_SHORT_PATH_ANALYSIS::LONG_PATHS);
    sta_compute_optimal_time_borrowing();
    TDB_MANAGER::get()->set_borrow_mode(STA_BORROW_MODE::BORROW_FROM_DB);
    tbff_trace("TBFF: Done calculating optimal borrow values");
}

void TBFF_OPTIMIZATION_KR::collect_optimal_borrow()
{
    m_optimal_borrow = TDB_MANAGER::get()->get_borrow_db();
}

/// A narrower pulse takes from the possible borrow what its minimum shrinks by.
TDC_PULSE_WIDTH_ENUM TBFF_OPTIMIZATION_KR::find_needed_level(const TBFF_REGISTER_INFO& reg, LEVEL present) const
{
    const auto borrow = m_optimal_borrow.find(reg.m_atom->get_id());
    if (borrow == m_optimal_borrow.end())
        return TDC_PULSE_WIDTH_0;

    const TDB_DELAYS possible = sta_get_max_borrow(reg.m_atom);
    LEVEL needed = TDC_PULSE_WIDTH_0;
    for (const TDB_CORNER corner : TDB_CORNERS) {
        const size_t index = index_of(corner);
        const auto minimum = [&](LEVEL level) { return m_pulse_values[index].at(reg.m_pulse_source_kind, level).min; };
        const PICOSECONDS spare = possible[index] - std::min(possible[index], borrow->second[index]);
        if (possible[index] == 0)
            continue;
        if (minimum(present) - minimum(TDC_PULSE_WIDTH_1) > spare)
            return TDC_PULSE_WIDTH_2;
        if (minimum(present) - minimum(TDC_PULSE_WIDTH_0) > spare)
            needed = TDC_PULSE_WIDTH_1;
    }
    return needed;
}

void TBFF_OPTIMIZATION_KR::tighten_pulse_widths()
{
    REGISTERS changes;
    for (const auto& [group, registers] : m_pmux_groups) {
        const LEVEL pulse_width = m_tlb_to_pw.at(group);
        if (pulse_width <= narrowest()) {
            tbff_trace("TBFF: pmux %d group pulse width already at tightest pulse. No need to tighten more",
                       format_as(group));
            continue;
        }
        LEVEL min_possible_pw = narrowest();
        for (const TBFF_REGISTER_INFO& reg : registers)
            min_possible_pw = std::max(min_possible_pw, find_needed_level(reg, pulse_width));
        MSG_ASSERT(min_possible_pw <= pulse_width);
        tbff_trace(min_possible_pw == pulse_width ? "TBFF: pmux %d group pulse width stays at level %d"
                                                  : "TBFF: pmux %d group pulse width is tightened to level %d",
                   format_as(group), enum_number(min_possible_pw));
        set_level(group, min_possible_pw, changes);
    }
    apply_pulse_widths(changes);
}

/// The group, once for each register and corner that met hold before and no longer does.
std::vector<RECORD_ID> TBFF_OPTIMIZATION_KR::find_new_hold_violations() const
{
    std::vector<RECORD_ID> violations;
    for (const auto& [group, registers] : m_pmux_groups) {
        for (const TBFF_REGISTER_INFO& reg : registers) {
            const TBFF_REGISTER_INFO::SLACKS after = hold_slacks_of(reg);
            for (size_t corner = 0; corner < after.size(); ++corner)
                if (after[corner].value_or(0) < 0 && reg.m_hold_slack_before[corner].value_or(0) >= 0)
                    violations.push_back(group);
        }
    }
    return violations;
}

// Each pass narrows a group, so it ends.
void TBFF_OPTIMIZATION_KR::recheck_hold_violations()
{
    sta_set_corners_for_analysis(m_timing_models, STA_DO_LONG_OR_SHORT_PATH_ANALYSIS::SHORT_PATHS);
    for (;;) {
        const std::vector<RECORD_ID> new_hold_violations = find_new_hold_violations();
        fdrgn_debug_print("TBFF: find %d new hold violations after opening pulse width for time borrowing",
                          new_hold_violations.size());
        if (TBFF_SETTINGS::s_current.assert_on_hold_violations)
            MSG_ASSERT(new_hold_violations.empty());
        if (new_hold_violations.empty())
            return;

        REGISTERS changes;
        for (const RECORD_ID group : std::set(new_hold_violations.begin(), new_hold_violations.end())) {
            MSG_ASSERT_TEXT(
                m_tlb_to_pw.at(group) > narrowest(),
                "TBFF: Pulse width of the pmux is causing hold violation. But can't tighten the pulse width further");
            const int level = enum_number(m_tlb_to_pw.at(group)) - 1;
            tbff_trace("TBFF: pmux %d group pulse width is further tightened to level %d", format_as(group), level);
            set_level(group, static_cast<LEVEL>(level), changes);
        }
        apply_pulse_widths(changes);

        // One delay serves rise and fall alike.
        for (const TDB_TIMING_MODEL& model : m_timing_models) {
            for (const TBFF_REGISTER_INFO& reg : changes) {
                if (!sta_clip_borrow(reg.m_atom, model.get_corner()))
                    continue;
                const PICOSECONDS limit = sta_get_max_borrow(reg.m_atom)[index_of(model.get_corner())];
                tbff_trace("TBFF: Clipping the borrow value to %d for rise %d for fall signal", limit, limit);
            }
        }
    }
}
