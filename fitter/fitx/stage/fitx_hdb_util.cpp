#include "fitter/fitx/stage/fitx_hdb_util.h"

#include "fitter/fitx/failure.h"
#include "fitter/fitx/stage/fitx_virtual_io.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/assignments.h"

namespace {

constexpr std::pair<PROJECT_OPTION, ATOM_PARAMETER> FITX_BOOL_OPTION_PARAMS[] = {
    {PROJECT_OPTION::REGISTER_BYPASS, ATOM_PARAMETER::BYPASS},
};

bool borrows_its_name(const CDB_ATOM_NODE* atom)
{
    if (atom->is_port())
        return true;
    const CDB_ATOM_OTERM* source = fitx_is_virtual_io(atom) ? atom->get_source_of(INPUT_PORT::DATAA) : nullptr;
    const CDB_ATOM_NODE* driver = source ? source->get_my_node() : nullptr;
    return driver && !driver->is_port() && driver->get_instance_name() == atom->get_instance_name();
}

} // namespace

const HDB_OPTION* fitx_get_own_option(PROJECT_OPTION option, const CDB_ATOM_NODE* atom)
{
    return borrows_its_name(atom) ? nullptr : HDB_OPTION::get_option(option, atom->get_instance_name());
}

void fitx_apply_atom_settings(const CDB_ATOM_NETLIST& netlist)
{
    for (CDB_ATOM_NODE* atom : netlist.nodes()) {
        for (const auto& [option, parameter] : FITX_BOOL_OPTION_PARAMS) {
            const HDB_OPTION* assignment = fitx_get_own_option(option, atom);
            if (!assignment)
                continue;
            if (!CDB_ATOM_DEFINITION::of(atom->get_type()).find_parameter(parameter))
                fitx_fail("%s does not apply to atom %s", enum_name(option), atom->get_string_hpath());
            atom->set_parameter(parameter, assignment->get_bool_value());
        }
    }
}
