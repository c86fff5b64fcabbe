#include "fitter/fitx/stage/fitx_util.h"

#include "fitter/fitx/failure.h"
#include "platform/fitter/fitcc_device.h"
#include "platform/project/project_device.h"

#include <algorithm>

FITCC_ENV& fitx_env()
{
    if (!FITCC_ENV::s_env)
        fitx_fail("No design is loaded: fitx_load_stage loads a stage of the open project");
    return *FITCC_ENV::s_env;
}

const DEV_DEVICE& fitx_device()
{
    const DEV_DEVICE* device = qhd_find_device();
    if (!device)
        fitx_fail("There is no device: open a project, and load a stage with fitx_load_stage");
    return *device;
}

bool fitx_check_ip_available(const CDB_ATOM_NETLIST& netlist)
{
    const FITCC_DEVICE& device = *fitx_env().get_device();
    return std::ranges::all_of(netlist.nodes(), [&](const CDB_ATOM_NODE* atom) {
        if (atom->is_route_register())
            return device.get_dev_device().has_fabric_registers();
        return atom->is_port() || fitx_first_available_element(atom, device) != DEVICE_ELEMENT::NONE;
    });
}

DEVICE_ELEMENT fitx_first_available_element(const CDB_ATOM_NODE* atom, const FITCC_DEVICE& device)
{
    for (const DEVICE_ELEMENT kind : device.get_compatible_element_enums(atom))
        if (!device.get_dev_device().get_place_info().get_locations(kind).empty())
            return kind;
    return DEVICE_ELEMENT::NONE;
}

bool fitx_run_u2b(std::string_view mode)
{
    FITCC_ENV& env = fitx_env();
    if (mode == "prefit")
        return env.run_u2b2_prefit();
    if (mode == "incremental") {
        env.indicate_that_atom_netlist_is_modified();
        return env.run_u2b2();
    }
    return mode == "postfit" && env.run_u2b2_postfit();
}

CDB_ATOM_NODE* fitx_find_atom_by_name(std::string_view name, const CDB_ATOM_NETLIST& netlist)
{
    const HDB_INSTANCE_NAME* instance = netlist.get_namespace().get_instance_name(name);
    for (CDB_ATOM_NODE* atom : netlist.nodes())
        if (atom->get_instance_name() == instance)
            return atom;
    return nullptr;
}

GID fitx_top_location_index(GID gid, const DEV_DEVICE& device)
{
    if (gid == GID::NONE)
        return gid;
    const std::optional<XY> tile = device.get_xy(gid);
    if (!tile)
        fitx_fail("An atom is placed at GID %u, which names nothing on the device", gid);
    return device.get_place_info().get_top_level_gid(*tile);
}

void fitx_mark_as_hipi(CDB_ATOM_NODE* atom)
{
    if (atom && atom->is_ff())
        atom->set_mode(ATOM_MODE::DEV_PHYS_IMPL_HIPI);
}
