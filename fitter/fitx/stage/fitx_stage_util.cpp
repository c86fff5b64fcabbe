#include "fitter/fitx/stage/fitx_stage_util.h"

#include "fitter/fitx/failure.h"
#include "fitter/fitx/stage/fitx_util.h"
#include "platform/core/settings.h"
#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/fit2_env.h"
#include "platform/project/checker/check_design.h"
#include "platform/project/qhd_design.h"
#include "platform/tcl/interpreter.h"

namespace {

using STAGE = FIT2_ENV::STAGE;

constexpr STAGE FITX_STAGE_LIST[] = {STAGE::PLAN, STAGE::PLACE, STAGE::ROUTE, STAGE::FINALIZE};

void check_target(std::string_view name, STAGE current)
{
    const std::optional<STAGE> target = FIT2_ENV::parse_stage_name(name);
    if (!target)
        fitx_fail("There is no stage %s", name);
    if (*target < current)
        fitx_fail("Stage %s comes before the loaded stage, %s", name, FIT2_ENV::stage_name(current));
}

// A snapshot with an atom off the device could not be loaded again.
void check_locations_exist(const CDB_ATOM_NETLIST& netlist)
{
    for (const CDB_ATOM_NODE* atom : netlist.nodes())
        fitx_top_location_index(atom->get_location_index(), fitx_device());
}

// A walk stores only a legal final design, which is routed: it holds nothing of what planning or placement made, and
// stored as their snapshots it would pass for a design that is yet to be placed or routed. So it goes on as the routed
// stage, and leaves the earlier snapshots to whatever the design was loaded from.
STAGE first_stage_to_store(STAGE current)
{
    if (current >= STAGE::ROUTE)
        return current;
    FIT2_ENV::get()->set_stage(STAGE::ROUTE);
    QHD_DESIGN::current().set_current_snapshot(SNAPSHOT::ROUTED);
    return STAGE::ROUTE;
}

int commit_loaded_stage(Tcl_Interp* interp)
{
    FIT2_ENV::get()->set_commit_flag(true);
    const int code = atcl_tcl_eval(interp, "commit_fitter_netlist -qhd");
    if (code == TCL_OK)
        Tcl_SetObjResult(interp, Tcl_NewIntObj(1));
    else
        FIT2_ENV::get()->set_commit_flag(false);
    return code;
}

} // namespace

int fitx_create_fitter_netlist(Tcl_Interp* interp, std::string_view stage)
{
    const int code = eval_words(interp, {"create_fitter_netlist", "-stage", std::string(stage)});
    if (code == TCL_OK)
        Tcl_ResetResult(interp);
    return code;
}

void fitx_enable_fitx_flow()
{
    cfg_set_on("use_fitx_flow");
    cfg_set_on("fit2_finalize_try_retime");
    fitx_env().get_algorithm_independent_amu()->set_reporting(false);
}

int fitx_commit_stages(Tcl_Interp* interp, std::string_view stage)
{
    const CDB_ATOM_NETLIST& netlist = *fitx_env().get_atom_netlist();
    const STAGE current = FIT2_ENV::get()->get_stage();
    if (current == STAGE::NONE)
        fitx_fail("No stage is loaded: fitx_load_stage loads one before fitx_commit_stage");
    check_target(stage, current);
    check_locations_exist(netlist);
    // Each commit drops the project's later snapshots, so a walk refused halfway would cost the user's last fit. The
    // walk ends at finalize whatever the text names, and the design stays as it is, so it must be fit to be final.
    require_legal_design(*fitx_env().get_chip_db_entry(), SNAPSHOT::FINAL);

    const STAGE first = first_stage_to_store(current);
    for (const STAGE next : FITX_STAGE_LIST) {
        if (next < first)
            continue;
        int code = next > first ? fitx_create_fitter_netlist(interp, FIT2_ENV::stage_name(next)) : TCL_OK;
        if (code == TCL_OK)
            code = commit_loaded_stage(interp);
        if (code != TCL_OK)
            return code;
    }
    return TCL_OK;
}
