// The commands of ::vormlin::eco that hand their values to a command of the host.
#include "fitter/ftcl/basic/ftcl_eco_basic.h"
#include "fitter/ftcl/eco/ftcl_eco_context.h"
#include "fitter/ftcl/eco/ftcl_eco_tcl.h"
#include "fitter/ftcl/eco/ftcl_eco_translator.h"
#include "fitter/ftcl/frame/commands.h"
#include "fitter/ftcl/reports/change_registry.h"
#include "platform/netlist/cdb_atom_node.h"

#include <fmt/format.h>

#include <map>

namespace {

int forward_to_host(const ATCL_ARGS& args, const char* host_command, std::initializer_list<std::string_view> options)
{
    std::vector<std::string> words{host_command};
    for (std::string_view option : options)
        words.push_back(args.get_one_arg_option(option));
    return eval_words(args.interp(), words);
}

using SETTINGS = std::map<std::string, std::string, std::less<>>;

SETTINGS settings_of(const CDB_ATOM_NODE* atom)
{
    SETTINGS settings;
    if (atom)
        for (const auto& [key, value] : atom->metadata())
            settings.emplace(key, value);
    return settings;
}

/// A PLL's settings are metadata that the host writes. Its edit is one like the ECO layer's own: it gets a checkpoint,
/// which undo takes it back to, and a change row for each setting that it changed. One that fails pushes nothing.
int forward_pll_edit(const ATCL_ARGS& args, const char* host_command, std::initializer_list<std::string_view> options)
{
    if (!ftcl_eco_is_design_loaded())
        return forward_to_host(args, host_command, options);
    FTCL_ECO_CONTEXT& context = FTCL_ECO_CONTEXT::get();
    const size_t entry = context.checkpoints.size();
    const std::string& name = args.get_one_arg_option("to");
    const CDB_ATOM_NODE* pll = ftcl_eco_get_node_by_name(name);
    const SETTINGS before = settings_of(pll);

    FTCL_ECO_CHANGE_SCOPE changes(static_cast<int>(entry));
    FTCL_ECO_ROLLBACK rollback;
    context.checkpoints.push_back(context.get_checkpoint_id());
    const int code = forward_to_host(args, host_command, options);
    if (code != TCL_OK) {
        context.checkpoints.resize(entry);
        return code;
    }
    for (const auto& [key, value] : settings_of(pll)) {
        const auto old = before.find(key);
        const std::string& old_value = old == before.end() ? "(none)" : old->second;
        if (old_value != value)
            ftcl_eco_record(ftcl_eco_report_make_node_change_table(
                fmt::format("Modify {} from {} to {}", key, old_value, value), name, "PLL", ftcl_eco_depth()));
    }
    rollback.dismiss();
    changes.keep();
    return code;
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
    return forward_pll_edit(args, "eco_adjust_pll_internal", {"refclk", "to"});
}

int eco_modify_pll_division(ATCL_ARGS& args)
{
    return forward_pll_edit(args, "eco_modify_pll_division_internal", {"counter", "to", "ip", "division_value"});
}

int eco_modify_pll_phase(ATCL_ARGS& args)
{
    return forward_pll_edit(args, "eco_modify_pll_phase_internal", {"counter", "to", "ip", "phase_value"});
}

int eco_modify_pll_bandwidth(ATCL_ARGS& args)
{
    return forward_pll_edit(args, "eco_modify_pll_bandwidth_internal", {"to", "ip", "HIGH|MEDIUM|LOW"});
}
