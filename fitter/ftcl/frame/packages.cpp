// ecoshell's three Tcl packages and their exported entry points.
#include "fitter/ftcl/export.h"
#include "fitter/ftcl/frame/commands.h"
#include "platform/tcl/package_exports.h"

extern "C" FTCL_EXPORT Tcl_PackageInitProc Eco_Init, Eco_advanced_Init, Fitter_utilities_Init;

namespace {

const ATCL_PACKAGE l_eco("eco", ftcl_eco_in_command_scope(ftcl_eco_commands()), Eco_Init);
const ATCL_PACKAGE l_eco_advanced("eco_advanced", ftcl_eco_advanced_commands(), Eco_advanced_Init);
const ATCL_PACKAGE l_fitter_utilities("fitter_utilities", ftcl_fitter_utilities_commands(), Fitter_utilities_Init);

// However the library was reached, all of its packages can be loaded from now on.
int initialize(Tcl_Interp* interp, std::initializer_list<const ATCL_PACKAGE*> packages)
{
    atcl_adopt_interpreter(interp);
    for (const ATCL_PACKAGE* package : {&l_eco, &l_eco_advanced, &l_fitter_utilities})
        package->declare_static();
    for (const ATCL_PACKAGE* package : packages)
        package->register_tcl();
    return TCL_OK;
}

} // namespace

// The two ECO packages evaluate each other's commands, so either brings the other.
int Eco_Init(Tcl_Interp* interp)
{
    return initialize(interp, {&l_eco, &l_eco_advanced});
}

int Eco_advanced_Init(Tcl_Interp* interp)
{
    return initialize(interp, {&l_eco_advanced, &l_eco});
}

int Fitter_utilities_Init(Tcl_Interp* interp)
{
    return initialize(interp, {&l_fitter_utilities});
}

ATCL_PACKAGE_EXPORTS(FTCL_EXPORT, l_eco, Eco, ftcl_eco);
ATCL_PACKAGE_EXPORTS(FTCL_EXPORT, l_eco_advanced, Eco_advanced, ftcl_eco_advanced);
ATCL_PACKAGE_EXPORTS(FTCL_EXPORT, l_fitter_utilities, Fitter_utilities, ftcl_fitter_utilities);
