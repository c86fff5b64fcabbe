// The subcommands that steer the ECO layer itself: undo, legalization and the mode switches.

#include "fitter/ftcl/eco/ftcl_eco_context.h"
#include "fitter/ftcl/eco/ftcl_eco_dispatch.h"
#include "fitter/ftcl/eco/ftcl_eco_tcl.h"
#include "fitter/ftcl/frame/debug_print.h"
#include "fitter/ftcl/frame/messages.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/fitter/fitcc_env.h"

using ISTA_MODE = VCM_IMPLEMENT_STA_MODE;

namespace {

void undo_idat_switch(const FTCL_ECO_CONTEXT& context, size_t count)
{
    const std::optional<FTCL_ECO_IDAT_SWITCH> last = l_eco_state.idat_switch;
    if (!last || last->is_final || context.checkpoints[count] > last->checkpoint_id)
        return;
    if (!last->value)
        ftcl_eco_post_message("info", "ECO: Incremental timing updates enabled after restore_eco_checkpoint");
    ftcl_eco_set_run_idat(!last->value);
    l_eco_state.idat_switch.reset();
}

bool undo_to_checkpoint(FTCL_ECO_CONTEXT& context, const std::string& word)
{
    const std::optional<uint32_t> count = ftcl_eco_read_uint(word);
    if (!count)
        return ftcl_eco_refuse("Invalid undo checkpoint %s", word);
    if (*count > context.checkpoints.size()) {
        ftcl_eco_post_msg(ftcl_msg_eco_invalid_checkpoint(static_cast<int>(*count)),
                          stl_sprintf("The checkpoints are 0 to %d", context.checkpoints.size()));
        return false;
    }
    if (*count == context.checkpoints.size()) {
        ftcl_eco_post_message("info", "Already at this checkpoint, nothing to do");
        return true;
    }
    undo_idat_switch(context, *count);
    context.undo_to(*count);
    return true;
}

// A connection makes the terminal that it needs.
bool refuse_terminal(ATCL_ARGS&)
{
    return ftcl_eco_refuse("Terminals are not made on their own: a connection makes the one that it needs");
}

bool undo(ATCL_ARGS& args)
{
    FTCL_ECO_CONTEXT& context = FTCL_ECO_CONTEXT::get();
    if (const std::string& word = ftcl_eco_arg(args, 1); !word.empty())
        return undo_to_checkpoint(context, word);
    if (context.checkpoints.empty())
        return ftcl_eco_refuse("There is no change to undo");
    context.undo_to(context.checkpoints.size() - 1);
    return true;
}

bool checkpoint(ATCL_ARGS& args)
{
    const size_t count = FTCL_ECO_CONTEXT::get().checkpoints.size();
    ftcl_debug_print("current checkpoint is %u", count);
    args.ok(static_cast<long long>(count));
    return true;
}

bool set_legalize_options(ATCL_ARGS& args)
{
    VCM_IMPLEMENT_ARGS& options = FTCL_ECO_CONTEXT::get().implement_args;
    options.aggressive_routability = true;
    options.report_no_routes = false;
    bool undo_on_failure = true;
    for (const std::string& word : ftcl_eco_split(ftcl_eco_arg(args, 1), ',')) {
        if (word == "aggressive_routability" || word == "router_strategy_aggressive_routability")
            options.aggressive_routability = true;
        else if (word == "router_strategy_default")
            options.aggressive_routability = false;
        options.report_no_routes |= word == "report_no_routes";
        options.do_placement |= word == "do_placement";
        options.check_fully_placed |= word == "check_fully_placed";
        undo_on_failure &= word != "skip_undo_on_fail";
    }
    ftcl_debug_print("VCM_ARGS: report_no_routes=%d", options.report_no_routes);
    ftcl_debug_print("VCM_ARGS: aggressive_routability=%d", options.aggressive_routability);
    ftcl_debug_print("VCM_ARGS: do_placement=%d", options.do_placement);
    ftcl_debug_print("VCM_ARGS: check_fully_placed=%d", options.check_fully_placed);
    ftcl_debug_print("call_legalize_undo_on_failure=%d", undo_on_failure);
    return undo_on_failure;
}

bool set_auto_legalize(ATCL_ARGS& args)
{
    l_eco_state.auto_legalize = ftcl_eco_arg(args, 1) == "on";
    ftcl_debug_print("set_auto_legalize: %d", l_eco_state.auto_legalize);
    return true;
}

bool set_silent_mode(ATCL_ARGS& args)
{
    l_eco_state.silent = ftcl_eco_arg(args, 1) == "on";
    ftcl_debug_print("SILENT: %d", l_eco_state.silent);
    return true;
}

template <bool VALUE>
bool switch_idat(ATCL_ARGS&)
{
    if (!l_eco_state.batch)
        FTCL_ECO_CONTEXT::get().checkpoints.push_back(ftcl_eco_set_run_idat(VALUE));
    return true;
}

bool switch_ista(ISTA_MODE mode)
{
    if (!l_eco_state.batch) {
        FTCL_ECO_CONTEXT::get().vcm.set_implement_sta_option(mode);
        l_eco_state.run_sta = mode;
        l_eco_state.run_idat |= mode != ISTA_MODE::OFF;
    }
    ftcl_debug_print("run_idat=%d, run_sta=%d", l_eco_state.run_idat, enum_number(l_eco_state.run_sta));
    return true;
}

bool disable_ista(ATCL_ARGS&)
{
    return switch_ista(ISTA_MODE::OFF);
}

bool enable_ista(ATCL_ARGS& args)
{
    const std::string& word = ftcl_eco_arg(args, 1);
    ISTA_MODE mode = ISTA_MODE::PERFORM_ANALYSIS_ONLY;
    for (ISTA_MODE named : {ISTA_MODE::INCR_ONLY, ISTA_MODE::PERFORM_ANALYSIS, ISTA_MODE::INCREMENTAL}) {
        if (word == enum_name(named))
            mode = named;
    }
    if (!word.empty() && !l_eco_state.batch)
        ftcl_debug_print("STA_MODE: %d (%s)", enum_number(mode), word);
    return switch_ista(mode);
}

bool begin_batch_mode(ATCL_ARGS&)
{
    FTCL_ECO_CONTEXT::get().vcm.set_implement_skip_iu2b2(true);
    l_eco_state.batch = true;
    l_eco_state.run_idat = false;
    l_eco_state.run_sta = ISTA_MODE::OFF;
    return true;
}

bool end_batch_mode(ATCL_ARGS&)
{
    ftcl_eco_end_batch_mode();
    return true;
}

const FTCL_ECO_SUBCOMMANDS l_subcommands{
    {"undo", FTCL_ECO_KIND::MODE, undo},
    {"checkpoint", FTCL_ECO_KIND::QUERY, checkpoint},
    {"legalize", FTCL_ECO_KIND::LEGALIZE, set_legalize_options},
    {"set_auto_legalize", FTCL_ECO_KIND::MODE, set_auto_legalize},
    {"set_silent_mode", FTCL_ECO_KIND::MODE, set_silent_mode},
    {"disable_idat", FTCL_ECO_KIND::MODE, switch_idat<false>},
    {"enable_idat", FTCL_ECO_KIND::MODE, switch_idat<true>},
    {"disable_ista", FTCL_ECO_KIND::MODE, disable_ista},
    {"enable_ista", FTCL_ECO_KIND::MODE, enable_ista},
    {"begin_batch_mode", FTCL_ECO_KIND::MODE, begin_batch_mode},
    {"end_batch_mode", FTCL_ECO_KIND::MODE, end_batch_mode},
    // Kept for the scripts that call them. The editor keeps the netlist's structure sound and makes terminals itself.
    {"check_netlist_structure", FTCL_ECO_KIND::MODE, [](ATCL_ARGS&) { return true; }},
    {"create_iterm", FTCL_ECO_KIND::OPERATION, refuse_terminal},
    {"create_oterm", FTCL_ECO_KIND::OPERATION, refuse_terminal},
    {"__internal_test_u2b2", FTCL_ECO_KIND::EDIT, [](ATCL_ARGS&) { return FITCC_ENV::get_env()->run_u2b2_prefit(); }},
    {"__internal_test_u2b2_postfit", FTCL_ECO_KIND::EDIT,
     [](ATCL_ARGS&) { return FITCC_ENV::get_env()->run_u2b2_postfit(); }},
};

} // namespace

void ftcl_eco_end_batch_mode()
{
    if (FTCL_ECO_CONTEXT* context = FTCL_ECO_CONTEXT::get_existing())
        context->vcm.set_implement_sta_option(ISTA_MODE::PERFORM_ANALYSIS_ONLY);
    l_eco_state.batch = false;
    l_eco_state.run_idat = true;
    l_eco_state.run_sta = ISTA_MODE::PERFORM_ANALYSIS_ONLY;
}
