#include "fitter/fitx/placer/fitx_location.h"

#include "fitter/fitx/debug_print.h"
#include "fitter/fitx/failure.h"
#include "fitter/fitx/stage/fitx_hdb_util.h"
#include "fitter/fitx/stage/fitx_util.h"
#include "platform/core/profiler.h"
#include "platform/project/assignments.h"

namespace {

GID own_or_assigned_gid(const CDB_ATOM_NODE* atom, const DEV_DEVICE& device)
{
    if (atom->is_placed())
        return atom->get_location_index();
    const std::optional<FITX_ATOM_LOCATION> assigned = fitx_get_assigned_location(atom, device);
    return assigned ? assigned->gid : GID::NONE;
}

} // namespace

void fitx_place_atom_at(CDB_ATOM_NODE* atom, const FITX_ATOM_LOCATION& location)
{
    if (location.element == DEVICE_ELEMENT::NONE)
        fitx_fail("Invalid element %d", enum_number(location.element));
    fitx_trace("Atom %s (%d) placed at location : GID: %d Element %s", atom->get_string_hpath(), atom->get_id(),
               location.gid, enum_name(location.element));
    atom->set_location_index(location.gid);
}

std::optional<FITX_ATOM_LOCATION> fitx_parse_location(std::string_view text, const DEV_DEVICE& device)
{
    const std::optional<DEV_LOCATION> location = DEV_LOCATION::parse(text);
    const GID gid = location && location->z ? device.get_gid(*location) : GID::NONE;
    if (gid == GID::NONE)
        return std::nullopt;
    return FITX_ATOM_LOCATION{gid, device.get_element_enum(gid)};
}

std::optional<FITX_ATOM_LOCATION> fitx_get_assigned_location(const CDB_ATOM_NODE* atom, const DEV_DEVICE& device)
{
    const HDB_OPTION* assignment = fitx_get_own_option(PROJECT_OPTION::LOCATION, atom);
    const auto location = assignment ? fitx_parse_location(assignment->get_string_value(), device) : std::nullopt;
    // A package pin is meant for the port of that name, not for the cell that shares it.
    return location && location->element == DEVICE_ELEMENT::IO_PAD_SITE && !atom->is_io_pad() ? std::nullopt : location;
}

bool fitx_has_location(const CDB_ATOM_NODE* atom, const DEV_DEVICE& device)
{
    return own_or_assigned_gid(atom, device) != GID::NONE;
}

FITX_OCCUPIED_SET fitx_collect_occupied_locations(const CDB_ATOM_NETLIST& netlist, const DEV_DEVICE& device)
{
    FITX_OCCUPIED_SET occupied;
    for (const CDB_ATOM_NODE* atom : netlist.nodes())
        if (const GID gid = own_or_assigned_gid(atom, device); gid != GID::NONE)
            occupied.insert(gid);
    return occupied;
}

FITX_OCCUPIED_SET fitx_collect_occupied_place_gids(const CDB_ATOM_NETLIST& netlist, const DEV_DEVICE& device)
{
    FITX_OCCUPIED_SET blocks;
    for (const CDB_ATOM_NODE* atom : netlist.nodes())
        if (const GID gid = own_or_assigned_gid(atom, device); gid != GID::NONE)
            blocks.insert(fitx_top_location_index(gid, device));
    return blocks;
}

void fitx_place_constrained_atoms(const CDB_ATOM_NETLIST& netlist, const DEV_DEVICE& device)
{
    const GEN_PROFILE_SCOPE scope("FITX", "FITX::place_constrained");
    for (CDB_ATOM_NODE* atom : netlist.nodes())
        if (const std::optional<FITX_ATOM_LOCATION> location = fitx_get_assigned_location(atom, device))
            fitx_place_atom_at(atom, *location);
}
