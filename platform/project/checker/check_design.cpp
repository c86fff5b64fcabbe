#include "platform/project/checker/check_design.h"

#include "platform/core/user_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/project/checker/checked_design.h"
#include "platform/project/qhd_database.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <optional>
#include <tuple>

namespace {

/// The stage whose work a snapshot holds: the later stages of a fit keep the work of routing.
SNAPSHOT work_of(SNAPSHOT snapshot)
{
    return snapshot >= SNAPSHOT::ROUTED ? SNAPSHOT::ROUTED : snapshot;
}

std::string_view describe(SNAPSHOT held)
{
    switch (held) {
    case SNAPSHOT::SYNTHESIZED: return "nothing of it is placed";
    case SNAPSHOT::PLANNED: return "only its periphery is placed";
    case SNAPSHOT::PLACED: return "it is placed, and nothing of it is routed";
    default: return "it is placed and routed";
    }
}

std::string storable_as(SNAPSHOT held)
{
    return held == SNAPSHOT::ROUTED ? "routed, retimed or final" : qhd_snapshot_name(held);
}

bool has_routing(const CDB_CHIP_DB_ENTRY& chip)
{
    const CDB_RE_ROUTING& routing = chip.get_routing();
    const CDB_ATOM_NETLIST& top = *chip.get_atom_netlist();
    for (size_t index = 0; index < routing.capacity(); ++index) {
        const RECORD_ID record{static_cast<int32_t>(index)};
        if (!routing.is_live(record) || routing.get_parent(record) != RECORD_ID::NONE || !routing.is_port(record))
            continue;
        const CDB_ATOM_OTERM* net = top.find_oterm(routing.get_port(record));
        if (net && net->get_my_node()->is_modifiable() && !routing.children(record).empty())
            return true;
    }
    return false;
}

} // namespace

std::vector<std::string> check_design(const CDB_CHIP_DB_ENTRY& chip, SNAPSHOT stage)
{
    if (!chip.get_atom_netlist())
        return {"the chip has no netlist"};

    CHECKED_DESIGN design(chip.get_device(), *chip.get_atom_netlist(), stage);
    checker_check_netlist(design);
    // The other checks follow connections, and cannot be trusted on a broken netlist.
    if (!design.has_faults()) {
        checker_check_placement(design);
        checker_check_routing(design, chip.get_routing());
    }
    return design.take_faults();
}

SNAPSHOT checker_stage_held(const CDB_CHIP_DB_ENTRY& chip)
{
    if (!chip.get_atom_netlist())
        return SNAPSHOT::SYNTHESIZED;
    if (has_routing(chip))
        return SNAPSHOT::ROUTED;
    SNAPSHOT held = SNAPSHOT::SYNTHESIZED;
    for (const CDB_ATOM_NODE* atom : chip.get_atom_netlist()->nodes(CDB_TRAVERSE::FLATTEN)) {
        if (!atom->is_modifiable() || !atom->needs_site() || !atom->is_placed())
            continue;
        if (!checker_is_periphery(atom))
            return SNAPSHOT::PLACED;
        held = SNAPSHOT::PLANNED;
    }
    return held;
}

void require_legal_design(const CDB_CHIP_DB_ENTRY& chip, SNAPSHOT snapshot)
{
    // A commit asks before its own steps and again as it stores. Every change of the chip's routing and of the netlist
    // of its design moves the journal, so a design found legal at the journal's present position still is.
    static std::optional<std::tuple<const CDB_CHIP_DB_ENTRY*, SNAPSHOT, CHECKPOINT_ID>> l_passed;
    const bool is_journaled = chip.get_atom_netlist() && chip.get_atom_netlist()->is_in_design();
    const auto now = std::tuple(&chip, snapshot, CDB_JOURNAL::get().get_checkpoint());
    if (is_journaled && l_passed == now)
        return;
    l_passed.reset();
    const SNAPSHOT held = checker_stage_held(chip);
    if (held > work_of(snapshot))
        throw USER_ERROR("The design cannot be stored as the {} snapshot: {}, so it can be stored as the {} snapshot",
                         qhd_snapshot_name(snapshot), describe(held), storable_as(held));
    const std::vector<std::string> faults = check_design(chip, snapshot);
    if (faults.empty()) {
        if (is_journaled)
            l_passed = now;
        return;
    }
    // A design that lacks the work of its stage may be whole for the stage that it holds.
    const std::string instead =
        held < work_of(snapshot) && check_design(chip, held).empty()
            ? fmt::format("; {}, so it can be stored as the {} snapshot", describe(held), storable_as(held))
            : "";
    throw USER_ERROR("The design is not finished for the {} snapshot; check_design finds {} fault(s), first: {}{}",
                     qhd_snapshot_name(snapshot), faults.size(), faults.front(), instead);
}
