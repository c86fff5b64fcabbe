// The corner that the slack queries answer for, and the timing panels of the ECO report.

#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/placement/ftcl_eco_slacks.h"
#include "fitter/ftcl/queries/ftcl_eco_info.h"
#include "fitter/ftcl/reports/timing_panels.h"
#include "platform/device/fdi_timing_model.h"
#include "platform/timing/tdb_manager.h"

namespace {

std::string traced_name(const TDB_TIMING_MODEL& model)
{
    ftcl_debug_print("%s", model.get_debug_string());
    return std::string(model.get_debug_string());
}

/// That of the timing netlist; null, after saying why, without one.
TDB_CORNER_MANAGER* corner_manager()
{
    return ftcl_eco_require_tdb_netlist() ? &TDB_MANAGER::get()->get_corner_manager() : nullptr;
}

bool ftcl_eco_vcm_get_corner(ATCL_ARGS& args)
{
    const TDB_CORNER_MANAGER* corners = corner_manager();
    return corners && ftcl_eco_answer(args, traced_name(TDB_TIMING_MODEL(corners->get_current_corner())));
}

bool ftcl_eco_vcm_get_available_corners(ATCL_ARGS& args)
{
    const TDB_CORNER_MANAGER* corners = corner_manager();
    if (!corners)
        return false;
    std::string names;
    for (const TDB_TIMING_MODEL& model : corners->get_loaded_timing_models())
        names += (names.empty() ? "" : " ") + traced_name(model);
    return ftcl_eco_answer(args, names);
}

// The slack queries then answer for this corner alone, and the legality and hold checks of edits look only at it.
bool ftcl_eco_vcm_set_corner(ATCL_ARGS& args)
{
    const std::string& name = ftcl_eco_arg(args, 1);
    if (name.empty())
        return ftcl_eco_refuse("Error: please specify target corner!");
    TDB_CORNER_MANAGER* corners = corner_manager();
    if (!corners)
        return false;
    for (const TDB_TIMING_MODEL& model : TDB_TIMING_MODELS(corners->get_loaded_timing_models())) {
        if (traced_name(model) == name) {
            corners->change_corner(model.get_corner());
            sta_set_corners_for_analysis({model}, STA_DO_LONG_OR_SHORT_PATH_ANALYSIS::BOTH);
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
