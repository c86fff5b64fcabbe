#include "platform/fitter/fitter_state_dump.h"

#include "platform/fitter/cut_atom_dumper.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_device.h"
#include "platform/fitter/fitcc_env.h"

#include <fmt/format.h>
#include <tcl.h>

namespace {

std::string gzip(const std::string& text)
{
    Tcl_ZlibStream stream = nullptr;
    Tcl_ZlibStreamInit(nullptr, TCL_ZLIB_STREAM_DEFLATE, TCL_ZLIB_FORMAT_GZIP, TCL_ZLIB_COMPRESS_DEFAULT, nullptr,
                       &stream);
    Tcl_Obj* plain =
        Tcl_NewByteArrayObj(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    Tcl_Obj* packed = Tcl_NewObj();
    Tcl_IncrRefCount(plain);
    Tcl_IncrRefCount(packed);
    Tcl_ZlibStreamPut(stream, plain, TCL_ZLIB_FINALIZE);
    Tcl_ZlibStreamGet(stream, packed, -1);
    Tcl_ZlibStreamClose(stream);

    int size = 0;
    const unsigned char* bytes = Tcl_GetByteArrayFromObj(packed, &size);
    std::string result(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    Tcl_DecrRefCount(plain);
    Tcl_DecrRefCount(packed);
    return result;
}

std::string device_text(const DEV_PARAMETERS& device)
{
    return fmt::format("family {}\nsize {}x{}\ntracks {}\n", enum_number(device.family), device.width, device.height,
                       device.tracks);
}

} // namespace

void fit_write_state(const FITCC_ENV& env)
{
    const FITCC_DESIGN& design = *env.get_design();
    const CUT_ATOM_DUMPER dumper(*env.get_chip_db_entry());
    design.dump_current_atom_netlist_to_atm_file("fit_symbol_table.txt");
    fio_write_file("fit_device.txt", device_text(env.get_device()->get_dev_device().get_parameters()));
    dumper.dump_current_atom_netlist("fit_netlist.txt");
    design.dump_user_location_constraints("fit_constraints.txt");
    design.dump_locations_annotated_on_atoms("fit_placement.txt");
    dumper.dump_routing("fit_routing.txt");

    for (const std::string name :
         {"fit_symbol_table", "fit_device", "fit_netlist", "fit_constraints", "fit_placement", "fit_routing"})
        fio_write_file(name + ".gz", gzip(fio_read_file(name + ".txt")));
}
