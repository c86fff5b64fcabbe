// netforge's two Tcl packages and their exported entry points.
#include "fitter/fdrgn/export.h"
#include "fitter/fdrgn/tcl/fdrgn_tcl.h"
#include "platform/tcl/package_exports.h"

extern "C" FDRGN_EXPORT Tcl_PackageInitProc Fdrgn_Init, Eco_fitter_Init;

namespace {

const ATCL_PACKAGE l_eco_fitter("eco_fitter", fdrgn_eco_fitter_commands(), Eco_fitter_Init);
const ATCL_PACKAGE l_fdrgn("fdrgn", fdrgn_fdrgn_commands(), Fdrgn_Init);

int initialize(Tcl_Interp* interp, const ATCL_PACKAGE& package, const ATCL_PACKAGE& other)
{
    atcl_adopt_interpreter(interp);
    other.declare_static();
    return package.register_tcl();
}

} // namespace

int Fdrgn_Init(Tcl_Interp* interp)
{
    return initialize(interp, l_fdrgn, l_eco_fitter);
}

int Eco_fitter_Init(Tcl_Interp* interp)
{
    return initialize(interp, l_eco_fitter, l_fdrgn);
}

ATCL_PACKAGE_EXPORTS(FDRGN_EXPORT, l_fdrgn, Fdrgn, fdrgn_fdrgn);
ATCL_PACKAGE_EXPORTS(FDRGN_EXPORT, l_eco_fitter, Eco_fitter, fdrgn_eco_fitter);
