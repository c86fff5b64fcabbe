// The commands of ::vormlin::eco that only hand their values to a command of the host.
#include "fitter/ftcl/frame/commands.h"

namespace {

int forward_to_host(const ATCL_ARGS& args, const char* host_command, std::initializer_list<std::string_view> options)
{
    std::vector<std::string> words{host_command};
    for (std::string_view option : options)
        words.push_back(args.get_one_arg_option(option));
    return eval_words(args.interp(), words);
}

} // namespace

int eco_load_design(ATCL_ARGS& args)
{
    return forward_to_host(args, "eco_load_design_internal", {});
}

int eco_commit_design(ATCL_ARGS& args)
{
    return forward_to_host(args, "eco_commit_design_internal", {});
}

int adjust_pll_refclk(ATCL_ARGS& args)
{
    return forward_to_host(args, "eco_adjust_pll_internal", {"refclk", "to"});
}

int eco_modify_pll_division(ATCL_ARGS& args)
{
    return forward_to_host(args, "eco_modify_pll_division_internal", {"counter", "to", "ip", "division_value"});
}

int eco_modify_pll_phase(ATCL_ARGS& args)
{
    return forward_to_host(args, "eco_modify_pll_phase_internal", {"counter", "to", "ip", "phase_value"});
}

int eco_modify_pll_bandwidth(ATCL_ARGS& args)
{
    return forward_to_host(args, "eco_modify_pll_bandwidth_internal", {"to", "ip", "HIGH|MEDIUM|LOW"});
}
