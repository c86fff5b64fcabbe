#include "platform/project/checker/check_design.h"

#include "platform/core/user_error.h"
#include "platform/project/checker/checked_design.h"
#include "platform/project/qhd_database.h"
#include "platform/routing/cdb_chip_db_entry.h"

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

void require_legal_design(const CDB_CHIP_DB_ENTRY& chip, SNAPSHOT snapshot)
{
    if (const std::vector<std::string> faults = check_design(chip, snapshot); !faults.empty())
        throw USER_ERROR("The design is not finished for the {} snapshot; check_design finds {} fault(s), first: {}",
                         qhd_snapshot_name(snapshot), faults.size(), faults.front());
}
