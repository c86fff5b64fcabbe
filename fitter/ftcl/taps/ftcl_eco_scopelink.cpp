// The post-fit tap flow: it gives the ports of the logic analyzer the signals that the tap manager asks for.

#include "fitter/ftcl/eco/ftcl_eco_tcl.h"
#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/reports/post.h"
#include "fitter/ftcl/taps/ftcl_eco_scopelink_connect.h"
#include "fitter/ftcl/taps/ftcl_eco_scopelink_hipi.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/core/text.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/fitter/taps/spam_factory.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/assignments.h"
#include "platform/project/qhd_database.h"
#include "platform/project/qhd_project.h"
#include "platform/timing/tdc_taint_manager.h"

namespace {

struct FTCL_ECO_SPAM_STATE {
    /// Null for a list that the user gave.
    std::unique_ptr<SPAM_FACADE_IF> m_spam_iface;
    FTCL_ECO_TAPS taps;
    uint64_t runs = 0;
};

/// From the first flow of a fit until the fit ends.
std::optional<FTCL_ECO_SPAM_STATE> l_spam_state;

void keep_state(FTCL_ECO_SPAM_STATE state)
{
    l_spam_state = std::move(state);
    FITCC_ENV::get_env()->at_end([] { l_spam_state.reset(); });
}

/// Before the final snapshot the taps are only connected, once; the stages that follow route them.
bool is_early()
{
    return QHD_DESIGN::current().get_current_snapshot() < SNAPSHOT::FINAL;
}

bool count_run_and_check_it_is_due()
{
    return l_spam_state->runs++ == 0 || !is_early() || ftcl_eco_refuse("SPAM says already ran!");
}

bool ftcl_eco_slk_is_needed()
{
    if (!FITCC_ENV::get_env())
        return false;
    if (!SPAM_FACTORY::is_spam_needed())
        return ftcl_eco_refuse("SPAM says not needed!");
    if (is_early() && !cfg_is_on("ftcl_enable_early_slk", true))
        return ftcl_eco_refuse("Defer SPAM to finalize stage due to INI!");
    if (is_early() && RAPID_RECOMPILE_OP::is_skipping_to_finalize())
        return ftcl_eco_refuse("Defer SPAM to finalize stage due to RR!");
    return !l_spam_state || count_run_and_check_it_is_due();
}

// Where the list comes from

std::vector<CDB_ATOM_NODE*> ftcl_eco_slk_collect_boundary_ports()
{
    std::vector<CDB_ATOM_NODE*> ports;
    for (const QHD_PARTITION* partition : QHD_DESIGN::current().partitions()) {
        const std::vector<CDB_ATOM_NODE*> nodes = partition->get_netlist()->nodes(CDB_TRAVERSE::LOCAL);
        const size_t before = ports.size();
        std::ranges::copy_if(nodes, std::back_inserter(ports), &CDB_ATOM_NODE::is_port);
        ftcl_debug_print("Partition \"%s\" has %u ports (%u total nodes)",
                         partition->get_instance_name()->get_short_hpath(), ports.size() - before, nodes.size());
    }
    ftcl_debug_print("SPAM: Found %u boundary ports in the design", ports.size());
    return ports;
}

bool ftcl_eco_slk_collect_taps()
{
    FTCL_ECO_SPAM_STATE state;
    state.m_spam_iface = SPAM_FACTORY::create_facade();
    bool success = true;
    for (const SPAM_TAP& tap : state.m_spam_iface->get_connections(
             ftcl_eco_slk_collect_boundary_ports(), SPAM_FACTORY::scopelink_or_multitap_enabled(), &success))
        state.taps.push_back({tap.port->get_id(), tap.source});
    ftcl_debug_print("SPAM: Found %u post-fit tap connections to process...", state.taps.size());
    ftcl_debug_print("SPAM %s.", success ? "succeeded" : "failed");
    if (!success)
        return ftcl_eco_refuse("Error: SPAM detected unsupported SLK file changes!");
    keep_state(std::move(state));
    return true;
}

bool change_tap_file(const std::string& file)
{
    const HDB_OPTION* assignment = HDB_OPTION::get_option(PROJECT_OPTION::SLK_FILE);
    if (!assignment)
        return ftcl_eco_refuse("Error: failed to modify SLK_FILE to %s", file);
    const std::string old_file = assignment->get_string_value();
    QHD_PROJECT::current().set_assignment(PROJECT_OPTION::SLK_FILE, file);
    ftcl_debug_print("Changed SLK_FILE from %s to %s", old_file, file);
    return true;
}

/// "PORT/SOURCE,PORT/SOURCE". An entry that gives no tap is warned of; a list of which none does is refused.
bool take_manual_list(const std::string& list)
{
    if (l_spam_state) {
        ftcl_eco_post_error("ECO: The design has its list of taps already. Load it again to give another list.");
        return ftcl_eco_refuse("l_spam_state == nullptr");
    }
    FTCL_ECO_SPAM_STATE state;
    bool has_entries = false;
    for (const std::string& entry : ftcl_eco_split(list, ',')) {
        const std::vector<std::string> names = ftcl_eco_split(entry, '/');
        const CDB_ATOM_NODE* port = names.size() == 2 ? ftcl_eco_get_pin_or_node_by_name(names[0]) : nullptr;
        has_entries |= !entry.empty();
        if (names.size() != 2)
            ftcl_debug_print("Unrecognized format: %s", entry);
        else if (!port)
            ftcl_debug_print("BP not found: %s", names[0]);
        else if (!port->is_port() || port->iterms().empty())
            ftcl_debug_print("BP not port: %s", names[0]);
        else {
            state.taps.push_back({port->get_id(), names[1]});
            continue;
        }
        if (!entry.empty())
            ftcl_eco_post_message("warning",
                                  "ECO: \"%s\" is no tap: give PORT/SOURCE, with an input port of the design", entry);
    }
    if (has_entries && state.taps.empty()) {
        ftcl_eco_post_error("ECO: No entry of \"%s\" is a tap. Give PORT/SOURCE pairs separated by commas, or an .slk "
                            "file.",
                            list);
        return false;
    }
    keep_state(std::move(state));
    return true;
}

bool find_taps(const std::string& argument)
{
    const bool is_file = gen_tolower(argument).ends_with(".slk");
    if (!argument.empty() && !(is_file ? change_tap_file(argument) : take_manual_list(argument)))
        return false;
    return l_spam_state || ftcl_eco_slk_collect_taps();
}

// Timing

void ftcl_eco_slk_dump_taints(std::string_view stage)
{
    const TDC_ATOM_NETLIST_TAINT_MANAGER& taints = *tdc_get_atom_netlist_taint_manager();
    if (!ftcl_debug_level_enabled() || taints.tdc_reflects_atom_netlist_exactly())
        return;
    ftcl_debug_print("DUMP_TAINTS stage=%s: found unresolved taints in the design!", stage);
    for (ATOM_ID id : taints.get_set_of_tainted_atom_ids()) {
        const CDB_ATOM_NODE* atom = FITCC_ENV::get_env()->get_atom_netlist()->get_atom_by_id(id);
        ftcl_debug_print("Atom %d was tainted: %s", id, atom ? atom->get_string_hpath() : "unknown");
    }
}

/// What the legalizations of the flow keep up to date, and so what is left for its end.
struct TIMING_MODE {
    bool use_idat = cfg_is_on("rr_slk_use_idat", true);
    const bool use_ista = cfg_is_on("rr_slk_use_ista", true);

    void enter(Tcl_Interp* interp) const
    {
        if (use_idat && use_ista)
            FTCL_ECO_CONTEXT::get().vcm.set_implement_sta_option(cfg_is_on("rr_slk_use_increm_sta")
                                                                     ? VCM_IMPLEMENT_STA_MODE::INCREMENTAL
                                                                     : VCM_IMPLEMENT_STA_MODE::PERFORM_ANALYSIS);
        else
            ftcl_eco_eval_int(interp, {"eco", use_idat ? "disable_ista" : "disable_idat"});
    }

    void catch_up(Tcl_Interp* interp) const
    {
        GEN_PROFILE_SCOPE scope("FTCL", "rr_slk_update_timing");
        if (cfg_is_on("ftcl_slk_full_update_timing") || !use_idat) {
            GEN_PROFILE_SCOPE full_scope("FTCL", "FTCL_ECO_SCOPELINK::full_update_timing");
            ftcl_eco_eval(interp, {"eco", "full_update_timing"});
        } else if (use_ista) {
            ftcl_eco_slk_dump_taints("after");
            tdc_get_atom_netlist_taint_manager()->indicate_tdc_reflects_atom_netlist_exactly();
        } else {
            ftcl_eco_eval(interp, {"eco", "update_timing"});
        }
    }

    void leave(Tcl_Interp* interp) const
    {
        if (!use_ista)
            ftcl_eco_eval_int(interp, {"eco", "enable_ista"});
        if (!use_idat)
            ftcl_eco_eval_int(interp, {"eco", "enable_idat"});
    }
};

void connect_taps(Tcl_Interp* interp, const FTCL_ECO_TAPS& taps)
{
    const auto dump = [interp](const char* name) {
        if (cfg_is_on("ftcl_eco_scopelink_debug") || cfg_is_on("fitcc_spam_debug"))
            ftcl_eco_eval_int(interp, {"eco", "debug_dump", name});
    };
    FTCL_ECO_TAP_CONNECTOR connector(interp, taps);
    dump("slk-pre");
    TIMING_MODE timing;
    timing.enter(interp);
    if (is_early()) {
        connector.connect_early();
    } else {
        timing.use_idat = connector.connect_and_legalize(timing.use_idat);
        if (connector.replaces_pipeline_ffs() && cfg_is_on("ftcl_slk_use_hipi_fixup", true))
            fixup_hipi_pipeline_locations(interp, taps);
    }
    dump("slk-post");
    if (!is_early())
        timing.catch_up(interp);
    timing.leave(interp);
    ftcl_eco_slk_verify_connections(taps);
}

// The subcommands

class FTCL_ECO_SCOPELINK {
public:
    /// Whether there is a finished design whose names the taps can refer to.
    static bool precheck_slk_changes(ATCL_ARGS&)
    {
        GEN_PROFILE_SCOPE scope("FTCL", "FTCL_ECO_SCOPELINK::precheck_slk_changes");
        ftcl_debug_print("Previous HDB path: %s", QHD_DATABASE_UTILS::get_snapshot_path(SNAPSHOT::FINAL).string());
        return QHD_DATABASE_UTILS::exists(SNAPSHOT::FINAL) || ftcl_eco_refuse("old_cap");
    }

    /// False only when there is no list to work from, however many taps fail.
    static bool process_slk_changes(ATCL_ARGS& args)
    {
        GEN_PROFILE_SCOPE scope("FTCL", "FTCL_ECO_SCOPELINK::process_slk_changes");
        ftcl_debug_print("is_early_slk: %d (%s)", is_early(),
                         qhd_snapshot_name(QHD_DESIGN::current().get_current_snapshot()));
        if (!is_early())
            ftcl_eco_slk_dump_taints("before");
        if (!find_taps(ftcl_eco_arg(args, 1)))
            return false;
        if (!count_run_and_check_it_is_due())
            return true;
        if (l_spam_state->taps.empty())
            ftcl_debug_print("SPAM says there's no work to do!");
        else
            connect_taps(args.interp(), l_spam_state->taps);
        return true;
    }
};

bool generate_spam_reports(ATCL_ARGS&)
{
    GEN_PROFILE_SCOPE scope("FTCL", "generate_spam_reports");
    if (!l_spam_state || is_early())
        return true;
    const FTCL_ECO_TAPS& taps = l_spam_state->taps;
    const std::vector<bool> is_connected = ftcl_eco_slk_verify_connections(taps);
    SPAM_FACADE_IF::OUTCOMES outcomes;
    for (size_t index = 0; index < taps.size(); ++index) {
        if (const CDB_ATOM_NODE* port = taps[index].find_port())
            outcomes.emplace_back(port, is_connected[index]);
    }
    if (l_spam_state->m_spam_iface)
        l_spam_state->m_spam_iface->report(outcomes);
    return true;
}

int scopelink_fitter_flow(ATCL_ARGS& args)
{
    if (!ftcl_eco_slk_is_needed()) {
        ftcl_debug_print("FTCL_ECO_SCOPELINK says not needed!");
        return args.ok(1);
    }
    const bool loads_design = !ftcl_eco_is_design_loaded();
    if (loads_design)
        ftcl_eco_eval(args.interp(), {"eco", "init_design"});
    if (!ftcl_eco_eval_int(args.interp(), {"eco", "process_slk"}))
        return args.ok(0);
    ftcl_eco_eval(args.interp(), {"eco", "report_slk"});
    if (loads_design)
        ftcl_eco_eval(args.interp(), {"eco", "unload_design"});
    return args.ok(1);
}

const FTCL_ECO_SUBCOMMANDS l_subcommands{
    {"check_slk", FTCL_ECO_KIND::OPERATION, FTCL_ECO_SCOPELINK::precheck_slk_changes},
    {"process_slk", FTCL_ECO_KIND::OPERATION, FTCL_ECO_SCOPELINK::process_slk_changes},
    {"report_slk", FTCL_ECO_KIND::OPERATION, generate_spam_reports},
};

const FTCL_ECO_FLOW_SUBCOMMANDS l_flow_subcommands{{"scopelink_fitter_flow", scopelink_fitter_flow}};

} // namespace
