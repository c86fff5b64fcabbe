#include "platform/fitter/packing/fsac_netlist_adjust_ops.h"

#include "platform/device/dev_device.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cut_atom_util.h"

bool FSAC_PRE_FIT_NETLIST_ADJUST_OP::work() const
{
    if (DMGR_UTILITY::get_current_device()->has_fabric_registers())
        return true;
    for (CDB_ATOM_NODE* atom : FITCC_ENV::get_env()->get_atom_netlist()->modifiable_nodes())
        if (CUT_ATOM_UTIL::is_hipi_marked_reg(atom))
            atom->set_mode(ATOM_MODE::ALE_FF);
    return true;
}

bool FSAC_ADD_GROUND_ADDRESS_LINES_TO_RAM_OP::work() const
{
    for (CDB_ATOM_NODE* atom : FITCC_ENV::get_env()->get_atom_netlist()->modifiable_nodes()) {
        const int64_t width = atom->is_ram() ? atom->get_parameter(ATOM_PARAMETER::RAM_ADDRESS_WIDTH) : 0;
        for (int bit = 0; bit < width; ++bit)
            for (const INPUT_PORT port : {INPUT_PORT::RAM_WRITE_ADDRESS, INPUT_PORT::RAM_READ_ADDRESS})
                if (CDB_ATOM_ITERM* line = atom->create_input_term(port, bit); !line->is_connected())
                    line->set_gnd();
    }
    return true;
}
