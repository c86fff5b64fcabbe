#include "platform/engines/rtm/restrictions.h"

#include "platform/engines/rtm/registers.h"
#include "platform/fitter/taps/spam_factory.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/netlist/cut_lcell_util.h"
#include "platform/netlist/register_marks.h"
#include "platform/project/assignments.h"
#include "platform/project/qhd_design.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/timing/sta_slack_calculator.h"
#include "platform/timing/tdb_manager.h"

#include <algorithm>

namespace {

constexpr std::array REGISTER_ASSIGNMENTS{PROJECT_OPTION::REGISTER_LOCATION_TYPE,
                                          PROJECT_OPTION::FABRIC_REGISTER_LOCATION, PROJECT_OPTION::REGISTER_BYPASS};

bool has_assignment(const CDB_ATOM_NODE* reg)
{
    return std::ranges::any_of(REGISTER_ASSIGNMENTS, [reg](PROJECT_OPTION option) {
        return HDB_OPTION::get_option(option, reg->get_instance_name()) != nullptr;
    });
}

bool touches_boundary(const CDB_ATOM_NODE* atom)
{
    const auto comes_from_boundary = [](const CDB_ATOM_ITERM* iterm) {
        const CDB_ATOM_NODE* driver = rtm_driver_of(iterm);
        return driver && driver->is_hierarchy_boundary() && !CUT_ATOM_UTIL::is_iterm_clock(iterm);
    };
    const auto is_boundary = [](const CDB_ATOM_ITERM* iterm) { return iterm->get_my_node()->is_hierarchy_boundary(); };
    return std::ranges::any_of(atom->iterms(), comes_from_boundary) ||
           std::ranges::any_of(rtm_fanout_of(atom), is_boundary);
}

/// There a glitch counts, and logic makes glitches where a register made none.
bool drives_clock_or_clear(const CDB_ATOM_NODE* atom)
{
    return std::ranges::any_of(rtm_fanout_of(atom), [](const CDB_ATOM_ITERM* sink) {
        return CUT_ATOM_UTIL::is_iterm_clock(sink) || CUT_ATOM_UTIL::is_iterm_async_clear(sink);
    });
}

struct SIDE_TIMING {
    bool is_timed = false;
    bool changes_clock = false;
};

SIDE_TIMING timing_of(const TDB_NODE* node)
{
    SIDE_TIMING side;
    STA_SLACK_CALCULATOR().iterate_over_node_slacks(node, STA_SCOPE::setup(), [&side](const STA_SLACK& slack) {
        side.is_timed = true;
        side.changes_clock |= slack.domain.src_clock_id != slack.domain.dst_clock_id;
    });
    return side;
}

bool drives_untimed_output(const CDB_ATOM_NODE* reg)
{
    return std::ranges::any_of(rtm_fanout_of(reg), [](const CDB_ATOM_ITERM* sink) {
        return !CUT_ATOM_UTIL::can_be_in_core(sink->get_my_node()) &&
               !STA_SLACK_CALCULATOR().get_worst_slack(sink, STA_SCOPE::setup());
    });
}

} // namespace

RTM_RESTRICTIONS::RTM_RESTRICTIONS(const CDB_CHIP_DB_ENTRY& chip)
    : m_chip(chip), m_tapped(SPAM_FACTORY::get_requested_sources())
{
    const auto note = [this](const SDC_OBJECTS& objects) {
        for (const SDC_OBJECT& object : objects)
            m_named.add(object, 0);
    };
    const SDC_CONSTRAINTS& constraints = TDB_MANAGER::get()->get_constraints();
    for (const SDC_CLOCK& clock : constraints.clocks)
        note(clock.sources);
    for (const SDC_LATENCY& latency : constraints.latencies)
        note(latency.objects);
    for (const SDC_EXCEPTION& exception : constraints.exceptions)
        for (const SDC_OBJECTS* objects : {&exception.from, &exception.to, &exception.through})
            note(*objects);
}

bool RTM_RESTRICTIONS::is_pinned(const CDB_ATOM_NODE* atom) const
{
    return m_chip.get_constraints().get(atom->get_id()).has_locked_constraint();
}

bool RTM_RESTRICTIONS::is_observed(const CDB_ATOM_NODE* atom) const
{
    const QHD_DESIGN* design = QHD_DESIGN::get();
    return (design && design->get_partition_of(atom).is_debug()) ||
           (!m_tapped.empty() && m_tapped.contains(atom->get_string_hpath()));
}

std::string_view RTM_RESTRICTIONS::against_touching(const CDB_ATOM_NODE* reg) const
{
    const CDB_ATOM_NODE* driver = rtm_driver_of(rtm_data_of(reg));
    if (!reg->is_modifiable())
        return "In a preserved partition";
    if (reg->is_timing_dont_touch())
        return "Marked do-not-touch";
    if (is_observed(reg))
        return "Tapped, or in the logic analyzer";
    if (is_transfer_register(reg))
        return "On a periphery transfer";
    if (is_retimer_locked(reg) || std::ranges::any_of(rtm_fanout_of(reg), rtm_is_lutram_data))
        return "Locked by the fitter";
    if (is_pinned(reg) || has_assignment(reg))
        return "Has a location assignment";
    if (CUT_HIPI_UTIL::is_ff_bypassed(reg))
        return "Bypassed";
    if (rtm_has_controls(reg))
        return reg->get_source_of(INPUT_PORT::ENA) ? "Has a clock enable" : "Has a clear";
    if (!driver || !reg->get_source_of(INPUT_PORT::CLK) || !reg->has_fanout())
        return "Constant or unused";
    if (touches_boundary(reg))
        return "At a partition boundary";
    if (drives_clock_or_clear(reg))
        return "Drives a clock or an asynchronous clear";
    return {};
}

// Logic that moved to an untimed side of a register would only be hidden from the timer.
std::string_view RTM_RESTRICTIONS::against_retiming(const CDB_ATOM_NODE* reg) const
{
    if (const std::string_view reason = against_touching(reg); !reason.empty())
        return reason;
    if (is_named_in_constraints(reg))
        return "Named in a timing constraint";

    TDB_NETLIST& timing = TDB_MANAGER::get()->get_or_create_tdb_netlist();
    const TDB_NODE* output = timing.get_tdb_node_from_oterm(reg->get_single_oterm());
    const SIDE_TIMING before = timing_of(timing.get_tdb_node_from_iterm(rtm_data_of(reg)));
    const SIDE_TIMING after = timing_of(output);
    if (output->feeds_clock())
        return "Drives a clock or an asynchronous clear";
    if (before.changes_clock || after.changes_clock)
        return "Between two clock domains";
    if (!before.is_timed || !after.is_timed || drives_untimed_output(reg))
        return "Next to an unconstrained path";
    return {};
}

bool RTM_RESTRICTIONS::may_cross(const CDB_ATOM_NODE* cell) const
{
    const bool is_plain_lut = cell->is_lcell() && cell->get_output_term_by_type(OUTPUT_PORT::COMBOUT) &&
                              !CUT_LCELL_UTIL::is_extended(cell) && !CUT_LCELL_UTIL::is_arithmetic(cell);
    return is_plain_lut && cell->is_modifiable() && !cell->test_bit(ATOM_BIT::VIRTUAL_IO) &&
           !cell->is_timing_dont_touch() && !is_pinned(cell) && !touches_boundary(cell) &&
           !is_named_in_constraints(cell) && !is_observed(cell);
}
