#include "fitter/ftcl/taps/ftcl_eco_tap.h"

#include "fitter/ftcl/edits/ftcl_eco_connect.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_netlist.h"

CDB_ATOM_NODE* FTCL_ECO_TAP_CONNECTION::find_port() const
{
    return FITCC_ENV::get_env()->get_atom_netlist()->get_atom_by_id(port_id);
}

bool ftcl_eco_slk_is_periphery_tap(const CDB_ATOM_NODE* port)
{
    return port->is_output_port() && !port->get_parent_netlist()->get_parent_blackbox();
}

CDB_ATOM_ITERM* ftcl_eco_slk_tap_end(const CDB_ATOM_NODE* port)
{
    return ftcl_eco_get_port_iterm(port->iterms().front());
}

std::vector<CDB_ATOM_NODE*> ftcl_eco_slk_pipeline_ffs_after_port(const CDB_ATOM_NODE* port)
{
    constexpr size_t MAX_PIPELINE_FFS = 6;
    std::vector<CDB_ATOM_NODE*> registers;
    for (const CDB_ATOM_OTERM* output = port->get_single_oterm(); output && registers.size() < MAX_PIPELINE_FFS;) {
        const CDB_ATOM_ITERM* sink = output->has_fanout_greater_than(1) ? nullptr : output->get_first_fanout();
        if (!sink || !sink->get_my_node()->is_ff())
            break;
        output = registers.emplace_back(sink->get_my_node())->get_single_oterm();
    }
    return registers;
}
