#include "host/flow/run_fit.h"

#include "fitter/fdrgn/preservation/fdrgn_bbic.h"
#include "fitter/fdrgn/preservation/fdrgn_bbic_report.h"
#include "fitter/fdrgn/stages/fdrgn_main.h"
#include "host/design_guard.h"
#include "host/flow/fit_summary.h"
#include "platform/core/messages.h"
#include "platform/core/profiler.h"
#include "platform/core/scope_guard.h"
#include "platform/core/stop_request.h"
#include "platform/core/text.h"
#include "platform/core/user_error.h"
#include "platform/fitter/cmp_facade.h"
#include "platform/fitter/cut_dev_hipi_util.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/fitcc_incremental_utility.h"
#include "platform/fitter/fmain_env.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/fitter/taps/spam_factory.h"
#include "platform/fitter/tset_tool.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/vlgo_netlist_writer.h"
#include "platform/project/assignments.h"
#include "platform/project/fit_constraints.h"
#include "platform/project/fit_record.h"
#include "platform/project/qhd_database.h"
#include "platform/project/qhd_project.h"
#include "platform/project/uncommitted_changes.h"
#include "platform/reports/fit_messages.h"
#include "platform/reports/rdb_names.h"
#include "platform/reports/rdb_report.h"
#include "platform/tcl/cancel.h"
#include "platform/tcl/interpreter.h"
#include "platform/timing/sta_slack_calculator.h"
#include "platform/timing/tdb_manager.h"

namespace {

std::string_view name_of(FIT_STAGE stage)
{
    return FIT2_ENV::stage_name(stage);
}

void check_request(const HOST_FIT_REQUEST& request)
{
    QHD_PROJECT::current();
    if (request.first > request.last)
        throw USER_ERROR("The {} stage comes after the {} stage", name_of(request.first), name_of(request.last));
    for (const FIT_STEP step : request.steps)
        if (const FIT_STAGE stage = host_stage_of(step); stage < request.first || stage > request.last)
            throw USER_ERROR("The step {} belongs to the {} stage, which is not run", gen_tolower(enum_name(step)),
                             name_of(stage));
    host_refuse_while_fitting("run_fit");
    qhd_require_no_uncommitted_changes();
    // The fit is long, and what it ends with stores its last stage.
    QHD_DATABASE_UTILS::expect_storable(host_snapshot_of(request.last));
}

SNAPSHOT find_recompile_source(const std::string& recompile)
{
    if (!RAPID_RECOMPILE_OP::parse_recompile_argument(recompile))
        throw USER_ERROR(
            "rapid_recompile takes a snapshot from placed to final, then -place_fixup or -bsyn; not \"{}\"", recompile);
    return RAPID_RECOMPILE_OP::get_recompile_snapshot();
}

SNAPSHOT find_source(FIT_STAGE first)
{
    if (const std::string recompile = cfg_get_value("rapid_recompile"); !recompile.empty())
        return find_recompile_source(recompile);
    if (first == FIT_STAGE::PLAN)
        return SNAPSHOT::SYNTHESIZED;

    // Retiming is optional, so finalize can also follow the route stage.
    const FIT_STAGE before = *std::prev(std::find(FIT_STAGES.begin(), FIT_STAGES.end(), first));
    const FIT_STAGE needed = before == FIT_STAGE::RETIME ? FIT_STAGE::ROUTE : before;
    const SNAPSHOT latest = QHD_DATABASE_UTILS::get_latest_snapshot(host_snapshot_of(before));
    if (latest < host_snapshot_of(needed))
        throw USER_ERROR("The {} stage needs the {} snapshot: run_fit -to {} makes it", name_of(first),
                         qhd_snapshot_name(host_snapshot_of(needed)), name_of(needed));
    return latest;
}

int error_count()
{
    return msg_get_default_report().count(MSG_POST_TYPE::ERROR);
}

std::string_view name_of(FITTER_STAGE kind)
{
    switch (kind) {
    case FITTER_STAGE::PREPARATION: return "preparation";
    case FITTER_STAGE::PLACE_AND_ROUTE: return "place and route";
    case FITTER_STAGE::POST_FIT: return "post-fit operations";
    }
    return "work";
}

/// What a fit shows while it runs: each step with the time since the fit began, and the progress that the stages
/// report, beside the name of the stage that reports it. A stage that has posted an error has failed, and says no
/// more of its progress.
class FIT_PROGRESS {
public:
    explicit FIT_PROGRESS(const HOST_FIT_SUMMARY& summary) : m_summary(summary) {}

    void begin(std::string_view step) const { msg_info("Fitter: {}, at {:.2f} s", step, m_summary.elapsed()); }

    void begin_stage(FIT_STAGE stage)
    {
        m_stage = name_of(stage);
        m_errors_before_stage = error_count();
        msg_info("Fitter stage: {}, at {:.2f} s", m_stage, m_summary.elapsed());
    }

    void show(int percent, FITTER_STAGE kind) const
    {
        if (error_count() == m_errors_before_stage)
            msg_info("  {} stage, {} {}%", m_stage, name_of(kind), percent);
    }

private:
    const HOST_FIT_SUMMARY& m_summary;
    std::string_view m_stage;
    int m_errors_before_stage = 0;
};

// The formal verification scripts read one netlist for each snapshot.
void write_formal_netlist(SNAPSHOT snapshot)
{
    const TSET_TOOL tool = TSET_TOOL::get_formal_tool();
    if (!HDB_OPTION::is_on(PROJECT_OPTION::ENABLE_FORMAL_VERIFICATION) ||
        tool.netlist_type != ETI_EDA_NETLIST_TYPE::VERILOG)
        return;
    const QHD_PROJECT& project = QHD_PROJECT::current();
    VLGO_NETLIST_WRITER::write(*FITCC_ENV::get_env()->get_atom_netlist(),
                               project.get_project_directory() / tool.output_dir / qhd_snapshot_name(snapshot),
                               project.get_revision_name());
}

// For the fits whose finalize stage runs no tap flow. They connect their taps before routing.
bool connect_taps_early(FITCC_TAP_CHANGES& changes)
{
    const FITCC_DESIGN& design = *FITCC_ENV::get_env()->get_design();
    const uint64_t before = design.get_cookie();
    Tcl_Interp* interp = atcl_get_interpreter();
    const bool ok = atcl_tcl_eval(interp, "load_package eco_advanced; eco scopelink_fitter_flow") == TCL_OK &&
                    atcl_get_int_result(interp).value_or(0) != 0;
    changes.netlist_changed = design.get_cookie() != before;
    return ok;
}

void prepare_taps(const FITCC_ENV& env)
{
    const bool finalize_connects_taps =
        HIPI::is_hipi_family(env.get_base_family_code()) && !cfg_is_on("rr_legacy_postfit_scopelink");
    if (SPAM_FACTORY::is_spam_needed() && !finalize_connects_taps)
        env.get_netlist_reuse_utility()->set_tap_connector(connect_taps_early);
}

// A design that stagebench stored stands on virtual I/Os in place of pads and buffers, which no stage of a fit makes
// or can go on from.
void refuse_stagebench_design(SNAPSHOT source)
{
    const std::vector<CDB_ATOM_NODE*> atoms = FITCC_ENV::get_env()->get_atom_netlist()->nodes();
    if (std::ranges::any_of(atoms, [](const CDB_ATOM_NODE* atom) { return atom->test_bit(ATOM_BIT::VIRTUAL_IO); }))
        throw USER_ERROR("The {} snapshot was stored by stagebench, whose virtual I/Os a fit cannot go on from: "
                         "run_fit -from plan fits the design anew",
                         qhd_snapshot_name(source));
}

void begin(const HOST_FIT_REQUEST& request)
{
    const SNAPSHOT source = find_source(request.first);
    // The corners live in the process, and a fit times those of its own requests: not the one that an ECO session
    // chose for its queries, so that it gives what it would in a process of its own.
    TDB_MANAGER::get()->get_corner_manager().reset();
    host_begin_fit(source, request.first);
    // Only a fit: a design that is loaded for editing keeps the constraints that its fit was made under.
    qhd_record_fit_constraints(QHD_DESIGN::current(), TDB_MANAGER::get()->get_constraints());
    if (!FMAIN_ENV::get_vpr_facade())
        throw USER_ERROR("With use_fitx_flow on there is no placer or router: fit in a process without stagebench");
    if (source != SNAPSHOT::SYNTHESIZED)
        refuse_stagebench_design(source);
    if (source == SNAPSHOT::SYNTHESIZED) {
        RDB_REPORT::get_report(REPORT_LABEL::FIT).get_main_folder().clear();
        write_formal_netlist(source);
        host_prepare_periphery();
    }
    prepare_taps(*FITCC_ENV::get_env());

    const bool is_split_fit = request.first != FIT_STAGE::PLAN || request.last != FIT_STAGE::FINALIZE;
    if (!fdrgn_bbic_initialize(host_snapshot_of(request.first), is_split_fit,
                               request.steps.contains(FIT_STEP::FASTFORWARD),
                               FITCC_ENV::get_env()->get_base_family_code()))
        throw USER_ERROR("Fast Preservation could not start");
}

std::string_view module_of(FIT_STAGE stage)
{
    switch (stage) {
    case FIT_STAGE::PLAN: return FSTR_FLOW_APP_NAME_FIT_PLAN;
    case FIT_STAGE::PLACE: return FSTR_FLOW_APP_NAME_FIT_PLACE;
    case FIT_STAGE::ROUTE: return FSTR_FLOW_APP_NAME_FIT_ROUTE;
    case FIT_STAGE::RETIME: return FSTR_FLOW_APP_NAME_FIT_RETIME;
    default: return FSTR_FLOW_APP_NAME_FIT_FINALIZE;
    }
}

// A stage that runs again replaces what it said before.
void begin_stage_messages(FIT_STAGE stage)
{
    RDB_REPORT::get_report(REPORT_LABEL::FIT)
        .get_main_folder()
        .get_or_create_folder(RDB_FIT_MESSAGES_FOLDER_NAME)
        .remove(frpt_split_fit_message_table_name(name_of(stage)));
    frpt_create_split_fit_message_report(name_of(stage));
}

// A failed fit stores nothing, but its report tells what went wrong. The draft of a fit from the command line goes, and
// the project that it would have replaced keeps the report of its own fit, so the draft's goes beside them.
void keep_report_of_failed_fit()
{
    const QHD_PROJECT& project = QHD_PROJECT::current();
    const RDB_REPORT& report = RDB_REPORT::get_report(REPORT_LABEL::FIT);
    const FIO_PATH path = project.is_draft() ? project.get_project_directory() /
                                                   fmt::format("{}.failed.fit.rpt", project.get_revision_name())
                                             : RDB_REPORT::get_text_path(REPORT_LABEL::FIT);
    RDB_REPORT::write_or_warn("The report of the failed fit was not written", [&] {
        if (project.is_draft())
            report.write_text(path);
        else
            report.write_report();
        // Quiet output keeps it: the error that follows is of no use without the report that explains it.
        MSG_POST where(MSG_POST_TYPE::INFO, fmt::format("The fit report is in {}", path.string()));
        where.set_always_shown();
        where.post();
    });
}

void run_stage(FIT_STAGE stage, const HOST_FIT_REQUEST& request, HOST_FIT_SUMMARY& summary, FIT_PROGRESS& progress)
{
    begin_stage_messages(stage);
    progress.begin_stage(stage);
    const GEN_STOPWATCH stopwatch;
    if (stage == FIT_STAGE::FINALIZE)
        summary.note_state_before_finalize();
    const CMP_FACADE& cmp = *CMP_FACADE::get();
    cmp.start_module(module_of(stage));
    bool is_done = false;
    try {
        is_done = host_run_stage(stage, request.steps);
    } catch (const std::bad_alloc&) {
        // A stage that ran out of memory failed as much as one that gave up, and its report says how far it came, if
        // memory enough is left for that; the error that the user reads is the lack of memory either way.
        try {
            cmp.end_module(module_of(stage), false);
            keep_report_of_failed_fit();
        } catch (const std::bad_alloc&) {
        }
        throw;
    }
    if (!is_done) {
        cmp.end_module(module_of(stage), false);
        fdrgn_check_and_report(false, true);
        if (atcl_is_cancelled(atcl_get_interpreter())) // a stage that a Ctrl-C stopped was not at fault
            throw ATCL_LIMIT_ERROR();
        keep_report_of_failed_fit();
        throw USER_ERROR("The {} stage failed", name_of(stage));
    }
    cmp.end_module(module_of(stage), true);
    if (stage != FIT_STAGE::FINALIZE) {
        if (stage != request.last && fdrgn_write_intermediate_snapshot(nullptr))
            host_commit_fit();
        write_formal_netlist(host_snapshot_of(stage));
        fdrgn_write_formal_verification_flow(host_snapshot_of(stage));
    }
    summary.add_time(name_of(stage), stopwatch.seconds());
}

bool replaces_eco_changes(const HOST_FIT_REQUEST& request)
{
    return request.last == FIT_STAGE::FINALIZE && find_source(request.first) != SNAPSHOT::FINAL;
}

/// A fit that stores a new final snapshot from anything but the final one drops what commits changed in the design that
/// the fit of the final snapshot stored, whichever command made the change.
void warn_of_replaced_eco_changes(const HOST_FIT_REQUEST& request)
{
    if (!replaces_eco_changes(request))
        return;
    if (const std::optional<QHD_FIT_CHANGES> changes = qhd_stored_changes_since_fit(); changes && changes->differs)
        msg_warning("The final snapshot holds committed changes to {} node(s) that its fit did not make; this fit "
                    "replaces them",
                    changes->nodes.size());
}

/// Stores the fit. The change report goes with the design that it describes.
void store_fit(const HOST_FIT_REQUEST& request)
{
    if (!replaces_eco_changes(request)) {
        host_commit_fit();
        return;
    }
    RDB_FOLDER_OBJECT& main_folder = RDB_REPORT::get_report(REPORT_LABEL::FIT).get_main_folder();
    std::unique_ptr<RDB_OBJECT> changes = main_folder.remove(RDB_ECO_CHANGE_FOLDER_NAME);
    try {
        host_commit_fit();
    } catch (...) {
        if (changes)
            main_folder.replace(std::move(changes));
        throw;
    }
    std::error_code ignored; // a report that stays behind names changes of a design that is no longer stored
    std::filesystem::remove(RDB_REPORT::get_output_path("fit.eco.rpt"), ignored);
}

void check_and_commit(const HOST_FIT_REQUEST& request, HOST_FIT_SUMMARY& summary, const FIT_PROGRESS& progress)
{
    progress.begin("checking and measuring the fitted design");
    const GEN_STOPWATCH checking;
    const int errors_before = error_count();
    fdrgn_check_and_report(true, true);
    if (error_count() > errors_before)
        throw USER_ERROR("The fitted design failed its checks");
    {
        const FDRGN_BBIC_REPORT full_design(QHD_DESIGN::current());
        summary.measure();
    }
    // The summary's own figure, which an editing session of the stored design then compares its changes with.
    qhd_record_worst_setup_slack(QHD_DESIGN::current(), TDB_MANAGER::get()->get_constraints(),
                                 STA_SLACK_CALCULATOR().get_summary(STA_SCOPE::setup()).worst_slack);
    fdrgn_bbic_shutdown();
    summary.add_time("checking", checking.seconds());
    // Once storing has begun, the fit goes on to its end.
    gen_stop_if_asked();

    progress.begin("storing the project");
    const GEN_STOPWATCH storing;
    store_fit(request);
    summary.add_time("storing", storing.seconds());
    // The commit wrote the reports already; the summary counts the time that took.
    summary.report();
    RDB_REPORT::write_one(REPORT_LABEL::FIT);
}

} // namespace

void host_run_fit(const HOST_FIT_REQUEST& request)
{
    const std::optional<double> since_command = host_take_fit_clock();
    HOST_FIT_SUMMARY summary;
    FIT_PROGRESS progress(summary);
    check_request(request);
    warn_of_replaced_eco_changes(request);
    const HOST_FIT_RUNNING running;
    host_end_fit();
    FITCC_ENV::set_status_listener([&progress](int percent, FITTER_STAGE kind) { progress.show(percent, kind); });
    const SCOPE_GUARD end_fit([] {
        FITCC_ENV::set_status_listener({});
        host_end_fit();
        RAPID_RECOMPILE_OP::reset();
    });

    progress.begin("reading the design");
    const GEN_STOPWATCH reading;
    begin(request);
    // The design that the timing constraints read is the one that the fit goes on with, and its reading is the fit's.
    const double read_before = since_command.value_or(QHD_DATABASE_UTILS::get_taken_up_seconds());
    summary.add_earlier_work(read_before);
    summary.add_time("reading", read_before + reading.seconds());
    // Between the stages, within them where their engines ask, and before it stores, a Ctrl-C stops the fit: the guard
    // unloads what it made, and the final snapshot stays.
    for (const FIT_STAGE stage : FIT_STAGES)
        if (stage >= request.first && stage <= request.last) {
            gen_stop_if_asked();
            run_stage(stage, request, summary, progress);
        }
    gen_stop_if_asked();
    check_and_commit(request, summary, progress);
}
