#include "platform/fitter/taps/ground_cell.h"

#include "platform/device/dev_device.h"
#include "platform/engines/placer/placer.h"
#include "platform/netlist/cut_lcell_util.h"
#include "platform/routing/cdb_chip_db_entry.h"

CDB_ATOM_OTERM* spam_find_ground(const CDB_ATOM_NETLIST& top)
{
    const HDB_INSTANCE_NAME* name = top.get_namespace().get_instance_name(GROUND_CELL_NAME);
    if (!name)
        return nullptr;
    for (const CDB_ATOM_NODE* atom : top.nodes(CDB_TRAVERSE::LOCAL)) {
        if (atom->get_instance_name() == name && atom->is_lcell())
            return atom->get_single_oterm();
    }
    return nullptr;
}

void spam_provide_ground(CDB_ATOM_NETLIST& top)
{
    if (!top.is_modifiable() || spam_find_ground(top))
        return;
    CDB_ATOM_NODE* cell =
        CUT_LCELL_UTIL::create_gnd_lcell_atom(&top, top.get_namespace().create_instance_name(GROUND_CELL_NAME));
    const BBOX bounds = CDB_CHIP_DB_ENTRY::get()->get_device().get_bounds();
    if (const GID site = place_find_nearest_site(cell, {bounds.x_max / 2, bounds.y_max / 2}); site != GID::NONE)
        cell->set_location_index(site);
    else
        top.remove_node(cell);
}
