// The commands of ::vormlin::eco that change connections and settings, or go back to a checkpoint.

#include "fitter/ftcl/basic/ftcl_eco_basic.h"
#include "fitter/ftcl/commands/ftcl_eco_front_end.h"
#include "fitter/ftcl/eco/ftcl_eco_tcl.h"
#include "fitter/ftcl/frame/commands.h"
#include "fitter/ftcl/frame/debug_print.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/text.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_lutmask.h"

namespace {

int forward_edit(const ATCL_ARGS& args, const std::vector<std::string>& words)
{
    return ftcl_eco_without_result(args, ftcl_eco_suppressible(eval_words(args.interp(), words)));
}

} // namespace

int make_connection(ATCL_ARGS& args)
{
    const std::string& node = args.get_one_arg_option("to");
    const std::string& port = args.get_one_arg_option("port");
    const std::string level = gen_tolower(args.get_one_arg_option("tieoff"));
    if (level == "vcc" || level == "gnd")
        return forward_edit(args, {"eco", "__legacy_make_connection", "oterm", node, port, level});
    return forward_edit(args, {"eco", "__legacy_make_connection", args.get_one_arg_option("from"), node, port});
}

int remove_connection(ATCL_ARGS& args)
{
    return forward_edit(args, {"eco", "__legacy_remove_connection", args.get_one_arg_option("from"),
                               args.get_one_arg_option("to"), args.get_one_arg_option("port")});
}

int modify_lutmask(ATCL_ARGS& args)
{
    const unsigned inputs = args.get_uint_arg_option("num").value_or(CDB_LUTMASK::MAX_INPUTS);
    if (inputs > CDB_LUTMASK::MAX_INPUTS) {
        ftcl_debug_print("Wrong number of inputs - current input=%d", inputs);
        return args.error(stl_sprintf("A LUT has at most %d inputs, but -num is %u", CDB_LUTMASK::MAX_INPUTS, inputs));
    }
    const std::string& mask = args.get_one_arg_option("mask");
    return forward_edit(args,
                        {"eco", "__legacy_modify_lutmask", mask.empty() ? "EQ:" + args.get_one_arg_option("eqn") : mask,
                         std::to_string(inputs), args.get_one_arg_option("to")});
}

int modify_io_slew_rate(ATCL_ARGS& args)
{
    return forward_edit(args, {"eco", "__legacy_modify_io_slew_rate", args.get_one_arg_option("to"),
                               std::to_string(*args.get_int_arg_option("slew_rate"))});
}

int modify_io_current_strength(ATCL_ARGS& args)
{
    return forward_edit(args, {"eco", "__legacy_modify_io_current_strength", args.get_one_arg_option("to"),
                               args.get_one_arg_option("current_strength")});
}

int modify_io_delay_chain(ATCL_ARGS& args)
{
    constexpr std::string_view LANE_PREFIX = "io_12_lane_input_";
    const std::string& type = args.get_one_arg_option("type");
    return forward_edit(args, {"eco", "__legacy_modify_io_delay_chain",
                               type.substr(type.starts_with(LANE_PREFIX) ? LANE_PREFIX.size() : 0),
                               args.get_one_arg_option("to"),
                               std::to_string(static_cast<int>(*args.get_uint_arg_option("delay_chain")))});
}

int update_mif_files(ATCL_ARGS& args)
{
    return forward_edit(args, {"eco", "__legacy_update_mif_files"});
}

int place_ff(ATCL_ARGS& args)
{
    return forward_edit(args, {"eco", "place_ff", args.get_one_arg_option("name"), ftcl_eco_flag_word(args, "force"),
                               args.get_one_arg_option("max_checks"), args.get_one_arg_option("start"),
                               args.get_one_arg_option("threshold")});
}

int physical_synthesis(ATCL_ARGS& args)
{
    const FITCC_ENV* env = FITCC_ENV::get_env();
    const bool can_skew = env && env->get_base_family_code() == FAMILY::QZ;
    std::string passes;
    for (const std::string_view pass :
         {"retiming", "resynthesis", "reroute", "bypass_removal", "replace", "skew_opt"}) {
        if (args.is_option_given(pass) && (can_skew || pass != "skew_opt"))
            passes.append(passes.empty() ? "" : ",").append(pass);
    }
    return ftcl_eco_suppressible(eval_words(args.interp(), {"eco", "run", passes.empty() ? "high_effort" : passes}));
}

int restore_eco_checkpoint(ATCL_ARGS& args)
{
    const int checkpoint = *args.get_int_arg_option("cid");
    if (!ftcl_eco_require_design())
        return TCL_ERROR;
    // At the current checkpoint undo says that there is nothing to do, and nothing was reverted.
    const bool is_current = checkpoint == ftcl_eco_depth();
    if (eval_words(args.interp(), {"eco", "undo", std::to_string(checkpoint)}) != TCL_OK ||
        atcl_get_int_result(args.interp()) == 0)
        return TCL_ERROR;
    if (!is_current)
        ftcl_eco_post_message("info", "Reverted to checkpoint %d", checkpoint);
    return args.ok(1);
}

int get_eco_checkpoint(ATCL_ARGS& args)
{
    if (!ftcl_eco_require_design())
        return TCL_ERROR;
    ftcl_eco_post_message("info", "Current checkpoint: %d", ftcl_eco_depth());
    return args.ok(ftcl_eco_depth());
}
