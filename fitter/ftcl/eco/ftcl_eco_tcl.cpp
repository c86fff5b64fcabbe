#include "fitter/ftcl/eco/ftcl_eco_tcl.h"

#include "fitter/fdrgn/retiming/fdrgn_tbff_autoborrow.h"
#include "fitter/ftcl/eco/ftcl_eco_commit.h"
#include "fitter/ftcl/eco/ftcl_eco_context.h"
#include "fitter/ftcl/eco/ftcl_eco_dispatch.h"
#include "fitter/ftcl/eco/ftcl_eco_timing.h"
#include "fitter/ftcl/eco/ftcl_eco_translator.h"
#include "fitter/ftcl/frame/debug_print.h"
#include "fitter/ftcl/frame/messages.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/files.h"
#include "platform/core/scope_guard.h"
#include "platform/core/settings.h"
#include "platform/core/stop_request.h"
#include "platform/core/user_error.h"
#include "platform/fitter/a2c_interface.h"
#include "platform/fitter/cut_atom_dumper.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/fitcc_tdc_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/project/fit_constraints.h"
#include "platform/project/qhd_database.h"
#include "platform/project/qhd_design.h"
#include "platform/project/uncommitted_changes.h"
#include "platform/reports/fit_messages.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/tcl/cancel.h"
#include "platform/tcl/interpreter.h"
#include "platform/timing/tdb_manager.h"

#include <optional>
#include <sstream>

namespace {

/// A design is loaded for editing. It never outlives its fitter environment.
bool l_load_token = false;
/// What the design goes through while it is loaded for editing, also between editors and what other packages do.
std::optional<CDB_JOURNAL::SESSION> l_history;
/// The commit is storing the design.
bool l_is_storing = false;
/// The snapshot that load_design named; none after init_design, which takes the design that is in memory.
std::optional<SNAPSHOT> l_named_snapshot;

// A design loaded for editing had its borrowed time taken back, and its commit gives it back before it stores it.
const char* eco_committer()
{
    return l_load_token && !l_is_storing ? "eco_commit_design" : nullptr;
}

std::optional<SNAPSHOT> eco_named_snapshot()
{
    return l_load_token ? l_named_snapshot : std::nullopt;
}

const bool l_is_session_declared =
    (qhd_set_edit_session({.committer = eco_committer, .named_snapshot = eco_named_snapshot}), true);

struct LOADABLE_SNAPSHOT {
    std::string_view name;
    SNAPSHOT snapshot;
    std::string_view stage;
};

constexpr LOADABLE_SNAPSHOT LOADABLE_SNAPSHOTS[] = {
    {"synthesized", SNAPSHOT::SYNTHESIZED, "plan"}, {"planned", SNAPSHOT::PLANNED, "plan"},
    {"placed", SNAPSHOT::PLACED, "place"},          {"routed", SNAPSHOT::ROUTED, "route"},
    {"retimed", SNAPSHOT::RETIMED, "retime"},       {"final", SNAPSHOT::FINAL, "finalize"},
};

const LOADABLE_SNAPSHOT* find_snapshot(std::string_view name)
{
    const auto* found = std::ranges::find(LOADABLE_SNAPSHOTS, name, &LOADABLE_SNAPSHOT::name);
    return found == std::end(LOADABLE_SNAPSHOTS) ? nullptr : found;
}

void end_with_environment()
{
    ftcl_eco_unload_design();
    ftcl_eco_report_drop_changes();
    l_eco_state.last_result = {};
}

void ftcl_eco_create_load_token()
{
    FITCC_ENV* env = FITCC_ENV::get_env();
    l_load_token = env != nullptr;
    l_eco_state.design_committed = false;
    l_eco_state.last_iterm = {};
    l_eco_state.loaded_essentials = env ? ftcl_eco_find_essentials(*env->get_atom_netlist()) : FTCL_ECO_ESSENTIALS();
    l_eco_state.borrowing_registers = 0;
    l_eco_state.stored_worst_setup_slack.reset();
    l_eco_state.noted_slack_corner.clear();
    if (!env)
        return;
    if (!l_history)
        l_history.emplace();
    ftcl_eco_name_lookup_rebuild();
    env->at_end(end_with_environment);
}

int create_fitter_netlist(Tcl_Interp* interp, const LOADABLE_SNAPSHOT& snapshot)
{
    return ftcl_eco_eval_command(interp, {"create_fitter_netlist", "-stage", std::string(snapshot.stage), "-snapshot",
                                          std::string(snapshot.name)});
}

void protect_imported_partitions(const QHD_DESIGN& design)
{
    for (const QHD_PARTITION* partition : design.partitions()) {
        ftcl_debug_print("Partition \"%s\", imported=%d, path=%s", partition->get_name(), partition->is_imported(),
                         qhd_snapshot_name(design.get_base_snapshot()));
        if (partition->is_imported()) {
            ftcl_debug_print(" -> set partition read_only: %s", partition->get_name());
            partition->get_state().set_read_only(true);
        }
    }
}

int count_borrowing_registers()
{
    const TDB_BORROW_DB& borrow = TDB_MANAGER::get()->get_borrow_db();
    return static_cast<int>(std::ranges::count_if(borrow, [](const auto& entry) {
        return std::ranges::any_of(entry.second, [](PICOSECONDS time) { return time != 0; });
    }));
}

void prepare_for_editing(FITCC_ENV& env)
{
    const QHD_DESIGN& design = QHD_DESIGN::current();
    if (!FITCC_TDC_UTILITY::has_tdb_netlist())
        ftcl_eco_load_timing_from_disk();
    if (cfg_is_on("ftcl_fixup_pr_read_only", true))
        protect_imported_partitions(design);
    // Before the load takes borrowing back, which the commit gives again. The store's own figure spares an analysis.
    if (design.get_current_snapshot() >= SNAPSHOT::PLACED) {
        const std::optional<std::optional<PICOSECONDS>> recorded =
            qhd_recorded_worst_setup_slack(design, TDB_MANAGER::get()->get_constraints());
        l_eco_state.stored_worst_setup_slack = recorded ? *recorded : ftcl_eco_worst_setup_slack();
    }
    if (design.get_current_snapshot() >= SNAPSHOT::ROUTED && cfg_is_on("eco_clear_tbff_on_load", true)) {
        l_eco_state.borrowing_registers = count_borrowing_registers();
        fdrgn_revert_tbff(&env);
        if (l_eco_state.borrowing_registers > 0)
            ftcl_eco_post_message("info",
                                  "ECO: The load took back the time that %d fabric register(s) borrowed in the fit, so "
                                  "the slacks of this session can be worse than those of the fit. eco_commit_design "
                                  "borrows anew",
                                  l_eco_state.borrowing_registers);
    }
    if (design.get_current_snapshot() == SNAPSHOT::FINAL && cfg_is_on("ftcl_eco_load_design_full_u2b2", true)) {
        ftcl_debug_print("ECO: load design calling full U2B2 with routing to clear postfit U2B2 bits");
        env.enable_u2b2_routing(true);
        env.run_u2b2();
    }
}

// Whether the design in memory is the snapshot as it was loaded or last committed, and can be edited as that one.
bool holds_as_stored(const LOADABLE_SNAPSHOT& snapshot)
{
    const QHD_DESIGN* design = QHD_DESIGN::get();
    return FITCC_ENV::get_env() && design && design->get_base_snapshot() == snapshot.snapshot &&
           design->get_current_snapshot() == snapshot.snapshot;
}

int load_design(ATCL_ARGS& args)
{
    const std::string& name = ftcl_eco_arg(args, 1);
    const LOADABLE_SNAPSHOT* named = find_snapshot(name.empty() ? "final" : name);
    if (!named) {
        ftcl_debug_print("Unsupported snapshot %s", name);
        return args.error("Unsupported snapshot " + name);
    }
    // Changes, or another snapshot, would be taken for the snapshot that the load names; the load of another one
    // refuses while the design has changes.
    if (qhd_uncommitted_changes() > 0)
        throw USER_ERROR("The loaded design has changes, so the {} snapshot is not loaded in its place: {} stores "
                         "them, delete_fitter_netlist drops them",
                         named->name, qhd_session_committer() ? qhd_session_committer() : "commit_fitter_netlist");
    const bool reads = !holds_as_stored(*named);
    if (reads) {
        frpt_create_split_fit_message_report("finalize");
        if (create_fitter_netlist(args.interp(), *named) != TCL_OK)
            return TCL_ERROR;
    }
    // A load that fails, as for want of memory, drops the design that it read, and leaves one that it found as it was.
    std::optional<CDB_JOURNAL::ROLLBACK> steps;
    if (!reads)
        steps.emplace();
    SCOPE_GUARD failed([interp = args.interp(), reads, was_loaded = ftcl_eco_is_design_loaded()] {
        if (!was_loaded)
            ftcl_eco_unload_design();
        if (reads && FITCC_ENV::get_env()) {
            // The reason of the failure stays the result.
            const Tcl_InterpState failure = Tcl_SaveInterpState(interp, TCL_ERROR);
            {
                const ATCL_CLEANUP_SPAN cleanup(interp);
                eval_words(interp, {"delete_fitter_netlist"});
            }
            Tcl_RestoreInterpState(interp, failure);
        }
    });
    ftcl_eco_create_load_token();
    if (!ftcl_eco_is_design_loaded())
        return TCL_ERROR;
    l_named_snapshot = named->snapshot;
    gen_stop_if_asked(); // eco_load_design drops what was read
    ftcl_eco_report_init_on_load();
    prepare_for_editing(*FITCC_ENV::get_env());
    // What the steps above changed is part of the load.
    qhd_settle_loaded_design();
    failed.dismiss();
    if (steps)
        steps->dismiss();
    return args.ok();
}

int init_design(ATCL_ARGS& args)
{
    ftcl_eco_create_load_token();
    l_named_snapshot.reset();
    return args.ok(1);
}

int unload_design(ATCL_ARGS& args)
{
    ftcl_eco_unload_design();
    return args.ok();
}

// Their error is the answer no, which says what it means rather than 0.
int check_design_loaded(ATCL_ARGS& args)
{
    if (!ftcl_eco_is_design_loaded())
        return args.error("No design is loaded for ECO editing");
    return args.ok(1);
}

int check_design_committed(ATCL_ARGS& args)
{
    if (l_eco_state.design_committed)
        return args.ok(1);
    ftcl_debug_print("check_design_committed: 0");
    return args.error("The loaded design has not been committed since it was loaded");
}

int set_snapshot(ATCL_ARGS& args)
{
    if (!ftcl_eco_require_design())
        return TCL_ERROR;
    const std::string& name = ftcl_eco_arg(args, 1);
    const LOADABLE_SNAPSHOT* snapshot = find_snapshot(name == "finalized" ? "final" : name);
    if (!snapshot) {
        // A mistyped name would leave the snapshot that a commit stores as it was, without a word.
        ftcl_debug_print("Unsupported set_current_snapshot arg: %s", name);
        std::string names;
        for (const LOADABLE_SNAPSHOT& known : LOADABLE_SNAPSHOTS)
            names += std::string(names.empty() ? "" : ", ").append(known.name);
        return args.error(stl_sprintf("eco set_snapshot takes one of %s, not \"%s\"", names, name));
    }
    // The history ends only once the new one has begun.
    QHD_DESIGN& design = QHD_DESIGN::current();
    FTCL_ECO_CONTEXT::SET_ASIDE history;
    SCOPE_GUARD snapshot_back(
        [&design, before = design.get_current_snapshot()] { design.set_current_snapshot(before); });
    design.set_current_snapshot(snapshot->snapshot);
    FTCL_ECO_CONTEXT::get();
    history.dismiss();
    snapshot_back.dismiss();
    return TCL_OK;
}

int write_report(ATCL_ARGS& args)
{
    ftcl_eco_write_change_report();
    return args.ok();
}

std::string routing_dump()
{
    std::ostringstream text;
    FITCC_ENV::get_env()->get_chip_db_entry()->get_routing().debug_dump(text);
    return std::move(text).str();
}

std::string netlist_dump()
{
    std::ostringstream text;
    const CDB_CHIP_DB_ENTRY& chip = *FITCC_ENV::get_env()->get_chip_db_entry();
    CUT_ATOM_DUMPER(chip).dump_netlist(*chip.get_atom_netlist(), text);
    return std::move(text).str();
}

std::string directives_dump()
{
    std::ostringstream text;
    A2C_INTERFACE::get_or_create_instance()->debug_dump(*FITCC_ENV::get_env()->get_atom_netlist(), text);
    return std::move(text).str();
}

bool write_dump(const std::string& file, const std::string& text)
{
    try {
        fio_write_file(file, text);
        return true;
    } catch (const USER_ERROR& error) {
        ftcl_eco_post_error("ECO: %s", error.what());
        return false;
    }
}

// A dump that the user asked for and that cannot be written fails the command, as every other file that a command is
// told to write does.
int dump_routing(ATCL_ARGS& args)
{
    if (!ftcl_eco_require_environment())
        return TCL_ERROR;
    fio_write_file(ftcl_eco_arg(args, 1), routing_dump());
    return args.ok(1);
}

int debug_dump(ATCL_ARGS& args)
{
    if (!ftcl_eco_require_environment())
        return TCL_ERROR;
    const std::string& base = ftcl_eco_arg(args, 1);
    const auto file = [&base](const char* extension) { return fio_companion_path(base, base + extension); };
    fio_write_file(file(".netlist"), netlist_dump());
    fio_write_file(file(".rt"), routing_dump());
    fio_write_file(file(".directives"), directives_dump());
    return args.ok(1);
}

template <void (&SWITCH)(std::string_view)>
int set_ini(ATCL_ARGS& args)
{
    SWITCH(ftcl_eco_arg(args, 1));
    return args.ok(1);
}

const FTCL_ECO_FLOW_SUBCOMMANDS l_subcommands{
    {"load_design", load_design},
    {"init_design", init_design},
    {"unload_design", unload_design},
    {"check_design_loaded", check_design_loaded},
    {"check_design_committed", check_design_committed},
    {"set_snapshot", set_snapshot},
    {"write_report", write_report},
    {"dump_routing", dump_routing},
    {"debug_dump", debug_dump},
    {"set_ini_on", set_ini<cfg_set_on>},
    {"set_ini_off", set_ini<cfg_set_off>},
};

} // namespace

bool ftcl_eco_is_design_loaded()
{
    if (!l_load_token)
        ftcl_debug_print("check_design_loaded: 0");
    return l_load_token;
}

bool ftcl_eco_require_design()
{
    if (ftcl_eco_is_design_loaded())
        return true;
    ftcl_eco_post_msg(ftcl_msg_eco_report_no_design_loaded());
    return false;
}

bool ftcl_eco_require_environment()
{
    return FITCC_ENV::get_env() || ftcl_eco_require_design();
}

void ftcl_eco_unload_design()
{
    if (!std::exchange(l_load_token, false))
        return;
    FTCL_ECO_CONTEXT::destroy();
    l_history.reset();
    l_eco_state.last_iterm = {};
}

int ftcl_eco_store_design(Tcl_Interp* interp)
{
    l_is_storing = true;
    const SCOPE_GUARD stored([] { l_is_storing = false; });
    return ftcl_eco_eval_command(interp, {"commit_fitter_netlist", "-qhd"});
}

int ftcl_eco_set_bool_result(const ATCL_ARGS& args, bool ok)
{
    args.ok(ok);
    return ok ? TCL_OK : TCL_ERROR;
}

int ftcl_eco_eval_command(Tcl_Interp* interp, const std::vector<std::string>& words)
{
    const int code = eval_words(interp, words);
    if (code == TCL_OK)
        Tcl_ResetResult(interp);
    return code;
}

bool ftcl_eco_dump_routing(const std::string& file)
{
    return write_dump(file, routing_dump());
}

bool ftcl_eco_dump_netlist(const std::string& file)
{
    return write_dump(file, netlist_dump());
}
