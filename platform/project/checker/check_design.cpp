#include "platform/project/checker/check_design.h"

#include "platform/project/checker/checked_design.h"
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
