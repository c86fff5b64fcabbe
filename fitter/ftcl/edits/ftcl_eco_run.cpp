// The subcommands that change the design wholesale. Undo cannot cross them: each ends the context.

#include "fitter/ftcl/eco/ftcl_eco_commit.h"
#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/tcl/interpreter.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>

namespace {

void end_context()
{
    FTCL_ECO_CONTEXT::restart();
    l_eco_state.last_iterm = {};
}

/// The named nodes, every partition's contents, and what feeds them in the top netlist.
std::unordered_set<const CDB_ATOM_NODE*> collect_fanin_cones(const CDB_ATOM_NETLIST& top,
                                                             const std::set<std::string>& names)
{
    std::vector<CDB_ATOM_NODE*> work = top.nodes();
    std::erase_if(work, [&](const CDB_ATOM_NODE* node) {
        return node->get_parent_netlist() == &top && !names.contains(node->get_string_hpath());
    });
    std::unordered_set<const CDB_ATOM_NODE*> kept;
    while (!work.empty()) {
        const CDB_ATOM_NODE* node = work.back();
        work.pop_back();
        if (!kept.insert(node).second)
            continue;
        for (const CDB_ATOM_ITERM* iterm : node->iterms()) {
            if (const CDB_ATOM_OTERM* source = iterm->get_source())
                work.push_back(source->get_my_node());
        }
    }
    return kept;
}

/// The words of the list that name no node. A word that named nothing would leave only the partitions' contents.
std::vector<std::string> find_unnamed(const CDB_ATOM_NETLIST& top, const std::vector<std::string>& names)
{
    std::set<std::string> unnamed(names.begin(), names.end());
    for (const CDB_ATOM_NODE* node : top.nodes())
        unnamed.erase(node->get_string_hpath());
    return {unnamed.begin(), unnamed.end()};
}

void remove_all_but(CDB_CHIP_DB_ENTRY& chip, const std::unordered_set<const CDB_ATOM_NODE*>& kept)
{
    CDB_ATOM_NETLIST& top = *chip.get_atom_netlist();
    CDB_RE_ROUTING_MODIFIER modifier(chip.get_routing(), "eco_reduce");
    size_t removed = 0;
    for (CDB_ATOM_NODE* node : top.nodes()) {
        if (kept.contains(node))
            continue;
        node->set_bit(ATOM_BIT::FLAGGED_FOR_REMOVAL);
        modifier.erase_atom_routing(node);
        ++removed;
    }
    top.remove_flagged_nodes();
    ftcl_debug_print("Removed %u nodes", removed);
}

/// Legalizes by itself where that is on, since it ends the history that the dispatcher would undo a failure with.
bool ftcl_eco_vcm_reduce(ATCL_ARGS& args)
{
    std::vector<std::string> names = ftcl_eco_split(ftcl_eco_arg(args, 1), ',');
    std::erase(names, "");
    if (names.empty()) {
        ftcl_eco_post_error("Unsupported reduce mode: \"%s\"", ftcl_eco_arg(args, 1));
        return false;
    }
    CDB_CHIP_DB_ENTRY& chip = *FITCC_ENV::get_env()->get_chip_db_entry();
    CDB_ATOM_NETLIST& top = *chip.get_atom_netlist();
    if (const std::vector<std::string> unnamed = find_unnamed(top, names); !unnamed.empty()) {
        ftcl_eco_post_error("ECO: No node is named \"%s\", so nothing is reduced", unnamed.front());
        return false;
    }
    // A port or a pin's buffer has no cell in its fan-in, and a design cut down to it would be of no use.
    const std::unordered_set<const CDB_ATOM_NODE*> kept = collect_fanin_cones(top, {names.begin(), names.end()});
    if (std::ranges::none_of(kept, [](const CDB_ATOM_NODE* node) { return ftcl_eco_is_cell(*node); })) {
        ftcl_eco_post_error("ECO: Neither \"%s\" nor what feeds it holds a cell, so nothing is reduced: the design "
                            "would keep none",
                            ftcl_eco_arg(args, 1));
        return false;
    }
    // The journal holds the removal until the history ends, so that a reduction that cannot be legalized is taken
    // back whole.
    FTCL_ECO_CONTEXT& context = FTCL_ECO_CONTEXT::get();
    const CHECKPOINT_ID before = context.get_checkpoint_id();
    remove_all_but(chip, kept);
    if (l_eco_state.auto_legalize &&
        context.legalize(l_eco_state.batch ? args.interp() : nullptr) != VCM_IMPLEMENT_STATUS::OK) {
        context.restore_checkpoint(before);
        return false;
    }
    end_context();
    return true;
}

bool wants_pulse_widths_cleared(const std::string& algorithms, const std::string& options)
{
    for (const std::string& option : ftcl_eco_split(options, ',')) {
        if (option != "skip_clear_tbff" && !options.empty())
            ftcl_debug_print("Unknown option: %s", option);
    }
    return algorithms != "clear_tbff" && algorithms != "optimize_tbff" &&
           !ftcl_eco_has_option(options, "skip_clear_tbff");
}

const std::map<std::string, std::string>& command_by_algorithm()
{
    static const std::map<std::string, std::string> commands{
        {"resynthesis", "bsyn_resynthesis"},
        {"retiming", "bsyn_retiming"},
        {"reroute", "bsyn_reroute"},
        {"replace", "bsyn_replace"},
        {"bypass_removal", "bsyn_bypass_removal"},
        {"wirelut_removal", "bsyn_remove_wireluts"},
        {"skew_opt", "bsyn_useful_skew"},
        {"high_effort", "bsyn_post_route"},
        {"clear_tbff", "clear_tbff"},
        {"optimize_tbff", "optimize_tbff"},
    };
    return commands;
}

/// A word that names no algorithm is refused before the history ends, so that a slip of the keyboard costs nothing.
bool are_known_algorithms(const std::vector<std::string>& algorithms)
{
    const auto unknown = std::ranges::find_if(
        algorithms, [](const std::string& algorithm) { return !command_by_algorithm().contains(algorithm); });
    if (unknown == algorithms.end())
        return true;
    ftcl_debug_print("Unknown algorithm: %s", *unknown);
    std::string known;
    for (const auto& [algorithm, command] : command_by_algorithm())
        known.append(known.empty() ? "" : ", ").append(algorithm);
    ftcl_eco_post_error("ECO: Unknown algorithm \"%s\" for eco run; the algorithms are %s", *unknown, known);
    return false;
}

bool ftcl_eco_vcm_run(ATCL_ARGS& args)
{
    const std::string& algorithms = ftcl_eco_arg(args, 1);
    ftcl_debug_print("run(%s,%s)", algorithms, ftcl_eco_arg(args, 2));
    const std::vector<std::string> words = ftcl_eco_split(algorithms, ',');
    if (!are_known_algorithms(words))
        return false;

    // The algorithms bring editors of their own, whose history need not be kept: the user's ends once they have done
    // their work. A Ctrl-C between their trials takes back all that they did, and the history stays.
    CDB_JOURNAL::ROLLBACK rollback;
    FTCL_ECO_CONTEXT::SET_ASIDE history;
    Tcl_Interp* interp = args.interp();
    atcl_pass_on_limit_error(interp, eval_words(interp, {"load_package", "eco_fitter"}));
    if (wants_pulse_widths_cleared(algorithms, ftcl_eco_arg(args, 2)))
        atcl_pass_on_limit_error(interp, eval_words(interp, {"clear_tbff"}));
    for (const std::string& algorithm : words) {
        ftcl_debug_print("ALGORITHM: %s", algorithm);
        atcl_pass_on_limit_error(interp, eval_words(interp, {command_by_algorithm().find(algorithm)->second}));
    }
    if (l_eco_state.run_sta != VCM_IMPLEMENT_STA_MODE::OFF)
        FTCL_ECO_CONTEXT::get().legalize();
    rollback.dismiss();
    history.dismiss();
    l_eco_state.last_iterm = {};
    return true;
}

const FTCL_ECO_SUBCOMMANDS l_subcommands{
    {"reduce", FTCL_ECO_KIND::OPERATION, ftcl_eco_vcm_reduce},
    {"run", FTCL_ECO_KIND::OPERATION, ftcl_eco_vcm_run},
};

} // namespace
