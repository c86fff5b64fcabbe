// Commands that run one operation on the current fit. Those of eco_fitter succeed whatever the operation does.
#include "fitter/fdrgn/tcl/fdrgn_tcl.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/dsp/fdrgn_mac_sign_extension.h"
#include "fitter/fdrgn/hold/fdrgn_spar.h"
#include "fitter/fdrgn/hold/fdrgn_spar_failing_arcs.h"
#include "fitter/fdrgn/messages.h"
#include "fitter/fdrgn/periphery/fdrgn_port_translation.h"
#include "fitter/fdrgn/retiming/fdrgn_tbff_autoborrow.h"
#include "fitter/fdrgn/stages/fdrgn_stage_queries.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/core/user_error.h"
#include "platform/fitter/bsyn.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/fmain_env.h"
#include "platform/fitter/packing/fsac_netlist_adjust_ops.h"
#include "platform/inert/fitter_utilities.h"
#include "platform/inert/netlist_passes.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/netlist/hdb_instance_name.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/tcl/args.h"

#include <deque>

namespace {

constexpr int DEFAULT_GUARD = 100;

using SETTINGS = std::vector<std::pair<std::string_view, std::string_view>>;

FITCC_ENV* require_fit()
{
    if (!FITCC_ENV::get_env())
        throw USER_ERROR("No design is loaded");
    return FITCC_ENV::get_env();
}

// One run of post-fit synthesis, with these settings for its duration.
int run_engine(const ATCL_ARGS& args, std::string_view scope_name, const SETTINGS& settings)
{
    require_fit();
    const GEN_PROFILE_SCOPE scope("FDRGN", scope_name);
    std::deque<CFG_OVERRIDE> overrides;
    for (const auto& [key, value] : settings)
        overrides.emplace_back(key, value);
    // Stopped between its trials, it takes back those that it kept.
    CDB_JOURNAL::ROLLBACK rollback;
    bsyn(BSYN_STRATEGY_TYPE::POST_ROUTE);
    rollback.dismiss();
    return args.ok();
}

// The same for a pass that is chosen by one setting, with the ordinary passes switched off.
int run_only(const ATCL_ARGS& args, std::string_view scope_name, std::string_view key, std::string_view value)
{
    return run_engine(args, scope_name,
                      {{key, value},
                       {"bsyn_irtm", "off"},
                       {"bsyn_lut_rot", "off"},
                       {"bsyn_pr_resyn", "off"},
                       {"bsyn_wirelut_removal", "off"}});
}

int do_dsp_sign_ext(ATCL_ARGS& args)
{
    return FDRGN_MAC_SIGN_EXTENSION(require_fit()).work() ? args.ok() : TCL_ERROR;
}

int do_ram_op(ATCL_ARGS& args)
{
    require_fit();
    if (!FSAC_ADD_GROUND_ADDRESS_LINES_TO_RAM_OP().work())
        return TCL_ERROR;
    FMAIN_ENV::set_fmain_ram_packer(std::make_shared<FSAC_RAM_PACKING_CHECK_BODY>());
    return FSAC_RAM_DUP_DATA_OP().work() ? args.ok() : TCL_ERROR;
}

int resynthesis(ATCL_ARGS& args)
{
    return run_engine(
        args, "ECO Incremental Resynthesis",
        {{"bsyn_irtm", "off"}, {"bsyn_lut_rot", "on"}, {"bsyn_pr_resyn", "on"}, {"bsyn_wirelut_removal", "off"}});
}

int retiming(ATCL_ARGS& args)
{
    return run_engine(args, "ECO Incremental Retiming",
                      {{"bsyn_lut_rot", "off"},
                       {"bsyn_pr_resyn", "off"},
                       {"bsyn_run_post_route_hipi_flow", "0"},
                       {"bsyn_wirelut_removal", "off"}});
}

int reroute(ATCL_ARGS& args)
{
    return run_only(args, "ECO Incremental Reroute", "bsyn_post_route_hipi_tricks", "incr_route");
}

int replace(ATCL_ARGS& args)
{
    return run_only(args, "ECO Incremental Replace", "bsyn_post_route_hipi_tricks", "pr_mdup");
}

int bypass_removal(ATCL_ARGS& args)
{
    return run_only(args, "ECO Incremental Bypass Removal", "bsyn_post_route_hipi_tricks", "bypass_remove");
}

int useful_skew(ATCL_ARGS& args)
{
    return run_only(args, "ECO Incremental Useful Skew", "bsyn_run_post_route_skewopt", "on");
}

// The guard stays set after the command. Text after its digits is ignored.
void set_guard(const ATCL_ARGS& args, const std::string& option)
{
    const std::string& text = args.get_one_arg_option(option);
    if (text.empty())
        return;
    try {
        cfg_set_int_value("bsyn_remove_wirelut_" + option, std::stoi(text));
        cfg_set_on("set_bsyn_remove_wirelut_" + option);
    } catch (const std::logic_error&) {
        fdrgn_debug_print("-%s %s is no 32-bit integer", option, text);
        post_message_and_free(fdrgn_msg_fdrgn_removewirelut_eco_tcl_arg_type_failed(DEFAULT_GUARD, DEFAULT_GUARD));
    }
}

int remove_wireluts(ATCL_ARGS& args)
{
    require_fit();
    set_guard(args, "setup_guard");
    set_guard(args, "hold_guard");
    return run_engine(args, "ECO Remove Wireluts on Core to Peripharal path",
                      {{"bsyn_run_post_route_skewopt", "off"},
                       {"bsyn_irtm", "off"},
                       {"bsyn_lut_rot", "off"},
                       {"bsyn_pr_resyn", "off"},
                       {"bsyn_wirelut_removal", "on"}});
}

int post_route_physical_synthesis(ATCL_ARGS& args)
{
    const bool optimize_skew =
        require_fit()->get_base_family_code() == FAMILY::QZ && cfg_is_on("fdrgn_tcl_enable_skew_opt", true);
    return run_engine(args, "ECO Post Route Physical Synthesis",
                      {{"bsyn_run_post_route_skewopt", optimize_skew ? "on" : "off"},
                       {"bsyn_post_route_hipi_tricks", ""},
                       {"bsyn_run_post_route_hipi_flow", "1"}});
}

// An edit can take a node off its site and leave the routes to it, which the repair cannot follow.
const CDB_ATOM_NODE* find_unplaced_end(const FITCC_ENV& env)
{
    const CDB_RE_ROUTING& routing = env.get_chip_db_entry()->get_routing();
    for (const CDB_ATOM_NODE* atom : env.get_atom_netlist()->nodes()) {
        for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
            const CDB_ATOM_OTERM* source = iterm->get_source();
            if (!source || !is_reroutable_iterm(routing, iterm))
                continue;
            if (!atom->is_placed() || !source->get_my_node()->is_placed())
                return atom->is_placed() ? source->get_my_node() : atom;
        }
    }
    return nullptr;
}

int route_hold_fixup(ATCL_ARGS& args)
{
    if (const CDB_ATOM_NODE* atom = find_unplaced_end(*require_fit()))
        throw USER_ERROR("Hold repair needs a placed design, and {} is not placed",
                         atom->get_instance_name()->get_short_hpath());
    const GEN_PROFILE_SCOPE scope("FDRGN", "ECO Route Hold Fixup (IRSPAR)");
    // Stopped in a routing pass, it takes back the repairs before.
    CDB_JOURNAL::ROLLBACK rollback;
    FDRGN_SPAR::create()->run();
    rollback.dismiss();
    return args.ok();
}

int optimize_tbff(ATCL_ARGS& args)
{
    require_fit();
    const GEN_PROFILE_SCOPE scope("FDRGN", "ECO Optimize TBFF and PW");
    fdrgn_optimize_tbff(FITCC_ENV::get_env());
    return args.ok();
}

int clear_tbff(ATCL_ARGS& args)
{
    require_fit();
    const GEN_PROFILE_SCOPE scope("FDRGN", "ECO Clear TBFF and PW");
    fdrgn_revert_tbff(FITCC_ENV::get_env());
    return args.ok();
}

int port_translation(ATCL_ARGS& args)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Port Translation", "FDRGN_TCL");
    const FITCC_ENV* env = FITCC_ENV::get_env();
    if (env && fdrgn_family_translates_ports(env->get_base_family_code()))
        FDRGN_PORT_TRANSLATION(env).run();
    return args.ok();
}

} // namespace

std::vector<ATCL_CMD> fdrgn_fdrgn_commands()
{
    return {
        {"fdrgn_do_dsp_sign_ext", do_dsp_sign_ext, "Extends the signed inputs of DSP blocks to their full width."},
        {"fdrgn_do_ram_op", do_ram_op, "Prepares the address and data inputs of memory blocks."},
    };
}

std::vector<ATCL_CMD> fdrgn_eco_fitter_commands()
{
    // Most commands also answer to a second name.
    const std::pair<std::string_view, ATCL_CMD> rows[] = {
        {"test_resynthesis", {"bsyn_resynthesis", resynthesis, "Resynthesizes critical logic of the routed design."}},
        {"test_retiming", {"bsyn_retiming", retiming, "Retimes the routed design."}},
        {"test_reroute", {"bsyn_reroute", reroute, "Reroutes critical connections."}},
        {"test_replace", {"bsyn_replace", replace, "Moves or duplicates critical cells."}},
        {"test_bypass_removal", {"bsyn_bypass_removal", bypass_removal, "Removes bypassed registers."}},
        {"test_useful_skew", {"bsyn_useful_skew", useful_skew, "Optimizes clock skew."}},
        {"test_remove_wireluts",
         {"bsyn_remove_wireluts",
          remove_wireluts,
          "Removes wire LUTs, as far as the guards allow.",
          {atcl_text("hold_guard", "Hold slack to keep, in picoseconds"),
           atcl_text("setup_guard", "Setup slack to keep, in picoseconds")}}},
        {"test_post_route_physical_synthesis",
         {"bsyn_post_route", post_route_physical_synthesis, "Runs all of post-route physical synthesis."}},
        {"test_route_hold_fixup", {"fdrgn_irspar", route_hold_fixup, "Repairs hold violations by rerouting."}},
        {"test_tbff", {"optimize_tbff", optimize_tbff, "Chooses the pulse widths of time-borrowing registers."}},
        {{}, {"clear_tbff", clear_tbff, "Takes back the pulse widths that optimize_tbff chose."}},
        {{}, {"port_translation", port_translation, "Translates device port names into routing elements."}},
    };
    std::vector<ATCL_CMD> commands;
    for (const auto& [second_name, command] : rows) {
        commands.push_back(command);
        if (!second_name.empty())
            commands.emplace_back(command).name = second_name;
    }
    return commands;
}
