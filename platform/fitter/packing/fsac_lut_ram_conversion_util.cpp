#include "platform/fitter/packing/fsac_lut_ram_conversion_util.h"

#include "platform/core/messages.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_netlist.h"

bool FSAC_LUT_RAM_CONVERSION_UTIL::perform_prefit_lutram_netlist_checks()
{
    bool ok = true;
    for (const CDB_ATOM_NODE* atom : FITCC_ENV::get_env()->get_atom_netlist()->nodes()) {
        if (!atom->is_lutram() || !atom->get_source_of(INPUT_PORT::LUTRAM_WRITE_ENABLE))
            continue;
        const CDB_ATOM_ITERM* clock = atom->get_input_term_by_type(INPUT_PORT::LUTRAM_WRITE_CLOCK);
        if (!clock || !clock->is_connected()) {
            msg_error("LUTRAM {} has a write enable but no write clock", atom->get_string_hpath());
            ok = false;
        }
    }
    return ok;
}
