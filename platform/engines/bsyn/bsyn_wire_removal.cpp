#include "platform/device/dev_device.h"
#include "platform/engines/bsyn/bsyn_passes.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/netlist/cut_lcell_util.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/timing/sta_slack_calculator.h"
#include "platform/timing/tdb_manager.h"

#include <algorithm>

namespace {

std::vector<CDB_ATOM_NODE*> modifiable_atoms()
{
    return CDB_CHIP_DB_ENTRY::get()->get_atom_netlist()->modifiable_nodes();
}

bool is_below_setup_guard(const CDB_ATOM_NODE* cell, PICOSECONDS guard)
{
    return STA_SLACK_CALCULATOR().get_worst_slack(cell->get_single_oterm(), STA_SCOPE::setup()).value_or(guard) < guard;
}

bool is_bypassed_wire(const CDB_ATOM_NODE* atom)
{
    const auto rests_at = [atom](INPUT_PORT port, bool level) {
        const CDB_ATOM_ITERM* control = atom->get_input_term_by_type(port);
        return !control || control->get_signal() == CDB_SIGNAL{nullptr, false, level};
    };
    return CUT_HIPI_UTIL::is_ff_bypassed(atom) && atom->get_source_of(INPUT_PORT::D) &&
           rests_at(INPUT_PORT::ENA, true) && rests_at(INPUT_PORT::SCLR, false) && rests_at(INPUT_PORT::CLRN, true);
}

/// Without the cell, a register would feed a LUTRAM's data input from elsewhere than that input's own mux.
bool parts_register_from_lutram(const CDB_ATOM_ITERM* input, const std::vector<CDB_ATOM_ITERM*>& sinks)
{
    return CDB_CHIP_DB_ENTRY::get()->get_device().get_family_enum() == FAMILY::KR &&
           CUT_HIPI_UTIL::is_ff_atom_a_simple_ff(input->get_source()->get_my_node()) &&
           std::ranges::any_of(sinks, [](const CDB_ATOM_ITERM* sink) {
               return sink->get_my_node()->is_lutram() && sink->is_used_as(INPUT_PORT::PORTADATAIN);
           });
}

/// Hands the sinks of a cell that only passes `input` on to that input's source.
bool try_to_remove(BSYN_SESSION& session, const CDB_ATOM_ITERM* input, PICOSECONDS hold_guard)
{
    CDB_ATOM_NODE* cell = input->get_my_node();
    const CDB_ATOM_OTERM* output = cell->get_single_oterm();
    if (!output || !input->get_source() || input->get_source() == output || !session.may_change(cell) ||
        TDB_MANAGER::get()->get_or_create_tdb_netlist().get_tdb_node_from_oterm(output)->feeds_clock())
        return false;

    const std::vector<CDB_ATOM_ITERM*> sinks = output->fanout();
    if (parts_register_from_lutram(input, sinks))
        return false;
    const auto bridge = [&](VCM_IMPLEMENT_ARGS&) {
        for (CDB_ATOM_ITERM* sink : output->fanout(CDB_TRAVERSE::LOCAL)) {
            sink->connect_to(input->get_source(CDB_TRAVERSE::LOCAL));
            sink->set_invert(sink->is_inverted() != input->is_inverted());
        }
        session.editor().delete_atom(cell);
        return true;
    };
    const auto keeps_guard = [hold_guard](const CDB_ATOM_ITERM* sink) {
        return STA_SLACK_CALCULATOR().get_worst_slack(sink, STA_SCOPE::hold()).value_or(hold_guard) >= hold_guard;
    };
    return session.try_edit(BSYN_DEMAND::NO_WORSE_TIMING, bridge,
                            [&] { return std::ranges::all_of(sinks, keeps_guard); });
}

} // namespace

std::vector<CDB_ATOM_NODE*> bsyn_find_critical_wireluts(PICOSECONDS setup_guard)
{
    std::vector<CDB_ATOM_NODE*> cells = modifiable_atoms();
    std::erase_if(cells, [setup_guard](const CDB_ATOM_NODE* atom) {
        return !atom->is_lcell() || !CUT_LCELL_UTIL::atom_is_wire_lut(atom) || !is_below_setup_guard(atom, setup_guard);
    });
    return cells;
}

int bsyn_remove_wireluts(BSYN_SESSION& session, BSYN_WIRELUT_GUARDS guards)
{
    int removed = 0;
    for (const CDB_ATOM_NODE* cell : bsyn_find_critical_wireluts(guards.setup))
        if (is_below_setup_guard(cell, guards.setup))
            removed += try_to_remove(session, CUT_LCELL_UTIL::get_wire_lut_input(cell), guards.hold);
    return removed;
}

int bsyn_remove_bypassed_registers(BSYN_SESSION& session)
{
    int removed = 0;
    for (const CDB_ATOM_NODE* atom : modifiable_atoms())
        if (is_bypassed_wire(atom))
            removed += try_to_remove(session, atom->get_input_term_by_type(INPUT_PORT::D), 0);
    return removed;
}
