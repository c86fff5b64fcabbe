// stagebench's Tcl package and its exported entry points.
#include "fitter/fitx/export.h"
#include "fitter/fitx/tcl/fitx_commands.h"
#include "platform/tcl/package_exports.h"

extern "C" FITX_EXPORT Tcl_PackageInitProc Fitx_Init;

namespace {

const ATCL_PACKAGE l_fitx("fitx", fitx_commands(), Fitx_Init);

} // namespace

int Fitx_Init(Tcl_Interp* interp)
{
    atcl_adopt_interpreter(interp);
    l_fitx.register_tcl();
    return TCL_OK;
}

ATCL_PACKAGE_EXPORTS(FITX_EXPORT, l_fitx, Fitx, fitx_fitx);
