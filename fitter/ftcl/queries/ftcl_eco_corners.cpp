// The corner that the slack queries answer for, and the timing panels of the ECO report.

#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/placement/ftcl_eco_slacks.h"
#include "fitter/ftcl/queries/ftcl_eco_info.h"
#include "fitter/ftcl/reports/timing_panels.h"
#include "platform/device/fdi_timing_model.h"
#include "platform/timing/tdb_manager.h"

namespace {

std::string traced_name(TDB_CORNER corner)
{
    const std::string_view name = FDI_TIMING_MODEL::get_timing_model(corner).name;
    ftcl_debug_print("%s", name);
    return std::string(name);
}

bool ftcl_eco_vcm_get_corner(ATCL_ARGS& args)
{
    return ftcl_eco_require_tdb_netlist() &&
           ftcl_eco_answer(args, traced_name(TDB_MANAGER::get()->get_current_corner()));
}

bool ftcl_eco_vcm_get_available_corners(ATCL_ARGS& args)
{
    if (!ftcl_eco_require_tdb_netlist())
        return false;
    std::string names;
    for (const TDB_CORNER corner : TDB_CORNERS)
        names += (names.empty() ? "" : " ") + traced_name(corner);
    return ftcl_eco_answer(args, names);
}

bool ftcl_eco_vcm_set_corner(ATCL_ARGS& args)
{
    const std::string& name = ftcl_eco_arg(args, 1);
    if (name.empty())
        return ftcl_eco_refuse("Error: please specify target corner!");
    if (!ftcl_eco_require_tdb_netlist())
        return false;
    for (const TDB_CORNER corner : TDB_CORNERS) {
        if (traced_name(corner) == name) {
            TDB_MANAGER::get()->change_corner(corner);
            return ftcl_eco_answer(args, 1);
        }
    }
    return ftcl_eco_refuse("Error: invalid corner specified: %s", name);
}

bool ftcl_eco_vcm_show_timing_report(ATCL_ARGS& args)
{
    const std::string& panel = ftcl_eco_arg(args, 1);
    if (!panel.empty())
        ftcl_eco_report_add_timing_actions(panel, "");
    return !panel.empty();
}

const FTCL_ECO_SUBCOMMANDS l_subcommands{
    {"get_corner", FTCL_ECO_KIND::QUERY, ftcl_eco_vcm_get_corner},
    {"get_available_corners", FTCL_ECO_KIND::QUERY, ftcl_eco_vcm_get_available_corners},
    {"set_corner", FTCL_ECO_KIND::QUERY, ftcl_eco_vcm_set_corner},
    {"show_timing_report", FTCL_ECO_KIND::QUERY, ftcl_eco_vcm_show_timing_report},
};

} // namespace
