#include "fitter/fdrgn/preservation/fdrgn_bbic_report.h"
#include "host/design_guard.h"
#include "host/flow/run_fit.h"
#include "platform/core/messages.h"
#include "platform/core/scope_guard.h"
#include "platform/core/text.h"
#include "platform/core/user_error.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/project/checker/check_design.h"
#include "platform/project/qhd_database.h"
#include "platform/project/qhd_project.h"
#include "platform/project/uncommitted_changes.h"
#include "platform/reports/rdb_report.h"
#include "platform/tcl/package.h"

namespace {

ATCL_OPTION stage_option(std::string_view name, std::string_view help)
{
    return atcl_text(name, help).one_of({"plan", "place", "route", "retime", "finalize"});
}

std::optional<FIT_STAGE> get_stage(const ATCL_ARGS& args, std::string_view option)
{
    return FIT2_ENV::parse_stage_name(args.get_one_arg_option(option));
}

FIT_STEP parse_step(const std::string& name)
{
    if (const std::optional<FIT_STEP> step = enum_from_name<FIT_STEP>(name))
        return *step;
    std::string known;
    for (const FIT_STEP step : enum_values<FIT_STEP>())
        known += (known.empty() ? "" : ", ") + gen_tolower(enum_name(step));
    throw USER_ERROR("-with takes any of {}; not \"{}\"", known, name);
}

void require_fit()
{
    if (!FITCC_ENV::get_env())
        throw USER_ERROR("No design is loaded: create_fitter_netlist loads one");
}

int run_fit(ATCL_ARGS& args)
{
    HOST_FIT_REQUEST request{get_stage(args, "from").value_or(FIT_STAGE::PLAN),
                             get_stage(args, "to").value_or(FIT_STAGE::FINALIZE)};
    for (const std::string& name : args.get_mult_arg_option("with"))
        request.steps.insert(parse_step(name));
    host_run_fit(request);
    return args.ok();
}

// Every command that loads a design in place of another comes here, the libraries' too.
int create_fitter_netlist(ATCL_ARGS& args)
{
    host_refuse_while_fitting("create_fitter_netlist");
    qhd_require_no_uncommitted_changes();
    const FIT_STAGE stage = *get_stage(args, "stage");
    const std::optional<SNAPSHOT> named = qhd_parse_snapshot(args.get_one_arg_option("snapshot"));
    const SNAPSHOT source = named ? *named : QHD_DATABASE_UTILS::get_latest_snapshot(host_snapshot_of(stage));
    if (source > host_snapshot_of(stage))
        throw USER_ERROR("The {} snapshot comes after the {} stage", qhd_snapshot_name(source),
                         FIT2_ENV::stage_name(stage));
    // Asked first, so that a mistake does not cost the design that is loaded.
    if (!QHD_DATABASE_UTILS::exists(source))
        throw USER_ERROR("Project {} has no {} snapshot", QHD_PROJECT::current().get_revision_name(),
                         qhd_snapshot_name(source));

    // The design is loaded for the stage, whichever snapshot it comes from: a commit stores it as that stage's, or
    // refuses and names the snapshot whose work it holds.
    // A load that fails from here on, as for want of memory, leaves no design rather than one half read.
    SCOPE_GUARD unload([] { host_end_fit(); });
    host_begin_fit(source, stage);
    // The latest snapshot up to the stage's own may be from long before it, which a commit cannot store as it is.
    if (source != host_snapshot_of(stage)) {
        const SNAPSHOT held = checker_stage_held(QHD_DESIGN::current().get_chip());
        msg_info("The {} stage starts from the {} snapshot{}", FIT2_ENV::stage_name(stage), qhd_snapshot_name(source),
                 held == SNAPSHOT::SYNTHESIZED ? ", in which nothing is placed"
                 : held == SNAPSHOT::PLANNED   ? ", in which only the periphery is placed"
                                               : "");
    }
    const int code = args.ok();
    unload.dismiss();
    return code;
}

int commit_fitter_netlist(ATCL_ARGS& args)
{
    require_fit();
    qhd_require_plain_store();
    // The store refuses a design that lacks the work of its stage, or holds that of a later one.
    host_commit_fit();
    return args.ok();
}

int delete_fitter_netlist(ATCL_ARGS& args)
{
    host_refuse_while_fitting("delete_fitter_netlist");
    host_end_fit();
    return args.ok();
}

int write_fitter_report(ATCL_ARGS& args)
{
    QHD_PROJECT::current();
    std::optional<FDRGN_BBIC_REPORT> full_design;
    if (QHD_DESIGN* design = QHD_DESIGN::get())
        full_design.emplace(*design);
    RDB_REPORT::get_report(REPORT_LABEL::FIT).write_report();
    return args.ok();
}

int allow_and_flush_report_disk_writes(ATCL_ARGS& args)
{
    RDB_REPORT::write_all();
    return args.ok();
}

const ATCL_GLOBAL_COMMANDS l_commands({
    {"run_fit",
     run_fit,
     "Fits the project's design, and stores the snapshot of the last stage.",
     {stage_option("from", "First stage; it starts from the snapshot of the stage before"),
      stage_option("to", "Last stage"),
      atcl_list("with", "Optional steps: reload_constraints, u2b2_packing, physical_mac_merge, bsyn, "
                        "global_route, fixup_iter, fastforward")}},
    {"create_fitter_netlist",
     create_fitter_netlist,
     "Loads a snapshot to work on, in place of any that is loaded. It runs no stage, and refuses while the loaded "
     "design has changes that are not committed.",
     {stage_option("stage", "The stage whose snapshot a commit will store").required(),
      atcl_text("snapshot", "The snapshot to load; the latest up to that stage if not given")
          .one_of({"synthesized", "planned", "placed", "routed", "retimed", "final"})}},
    {"commit_fitter_netlist",
     commit_fitter_netlist,
     "Stores the loaded design as the snapshot of its stage. It must hold the work of that stage and of no later one, "
     "and be legal for it: its periphery placed from the planned snapshot on, all placed from the placed one, routed "
     "from the routed one.",
     {atcl_flag("qhd", "Store it in the project, which is also the default")}},
    {"delete_fitter_netlist", delete_fitter_netlist, "Unloads the design, and drops what was not committed."},
    {"write_fitter_report", write_fitter_report, "Writes the fit report into the project's output directory."},
    {"allow_and_flush_report_disk_writes", allow_and_flush_report_disk_writes,
     "Writes every report into the project's output directory."},
});

} // namespace
