#pragma once

#include "platform/tcl/package.h"

// Defines a package's exported entry points but its Init procedure, which differs from package to package:
// <Name>_Unload, <prefix>_register_tcl and <prefix>_unregister_tcl.
#define ATCL_PACKAGE_EXPORTS(EXPORT, package, Name, prefix)                                                            \
    extern "C" EXPORT int prefix##_register_tcl()                                                                      \
    {                                                                                                                  \
        return (package).register_tcl();                                                                               \
    }                                                                                                                  \
    extern "C" EXPORT void prefix##_unregister_tcl()                                                                   \
    {                                                                                                                  \
        (package).unregister_tcl();                                                                                    \
    }                                                                                                                  \
    extern "C" EXPORT int Name##_Unload(Tcl_Interp*, int)                                                              \
    {                                                                                                                  \
        prefix##_unregister_tcl();                                                                                     \
        return TCL_OK;                                                                                                 \
    }                                                                                                                  \
    static_assert(true)
