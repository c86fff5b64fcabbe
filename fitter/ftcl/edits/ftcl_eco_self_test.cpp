// Stress tests that developers run on a loaded design. Each keeps the logic function and repeats exactly.

#include "fitter/ftcl/edits/ftcl_eco_bypass.h"
#include "fitter/ftcl/edits/ftcl_eco_hipi.h"
#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/edits/ftcl_eco_shuffle.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/settings.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/netlist/cut_lcell_util.h"
#include "platform/placement/place_db.h"

#include <algorithm>

namespace {

constexpr int32_t DEFAULT_COUNT = 100;
constexpr size_t MAX_BYPASS_FANOUT = 999;

using ITERM_TEST = bool (*)(const CDB_ATOM_ITERM*);

VCM& vcm()
{
    return FTCL_ECO_CONTEXT::get().vcm;
}

std::vector<CDB_ATOM_NODE*> all_nodes()
{
    return FTCL_ECO_CONTEXT::get().env.get_atom_netlist()->nodes();
}

/// Makes an edit and legalizes it, or else takes it back. Nothing when the edit itself is refused.
template <class EDIT>
std::optional<bool> try_edit(EDIT edit)
{
    CHECKPOINT_GUARD rollback(vcm());
    if (!edit())
        return std::nullopt;
    if (FTCL_ECO_CONTEXT::get().legalize() != VCM_IMPLEMENT_STATUS::OK)
        return false;
    rollback.dismiss();
    vcm().clear_checkpoint_data();
    return true;
}

// Candidates

bool is_hipi(const CDB_ATOM_NODE* node)
{
    return CUT_ATOM_UTIL::is_hipi_marked_reg(node);
}

bool is_periphery(const CDB_ATOM_NODE* node)
{
    return CUT_ATOM_UTIL::must_be_in_periphery(node);
}

/// Between periphery and core, over at most one fabric register that has nothing else on either side.
bool is_pin_connection(const CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_OTERM* driver = iterm->get_source();
    if (driver && is_hipi(driver->get_my_node())) {
        driver = driver->has_fanout_greater_than(1) ? nullptr : driver->get_my_node()->get_source_of(INPUT_PORT::D);
        if (driver && driver->has_fanout_greater_than(1))
            return false;
    }
    return driver && !is_hipi(driver->get_my_node()) &&
           is_periphery(iterm->get_my_node()) != is_periphery(driver->get_my_node());
}

bool is_wirelut_slot(const CDB_ATOM_ITERM* iterm)
{
    return iterm->get_my_node()->needs_site() && is_pin_connection(iterm) &&
           iterm->get_source() == iterm->get_source(CDB_TRAVERSE::LOCAL) &&
           !iterm->get_source()->get_my_node()->is_port();
}

bool is_wirelut_input(const CDB_ATOM_ITERM* iterm)
{
    return iterm->is_connected() && CUT_LCELL_UTIL::atom_is_wire_lut(iterm->get_my_node());
}

/// On either side of a fabric register that is the only one on a core connection.
bool is_at_single_hipi(const CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_NODE* node = iterm->get_my_node();
    if (is_periphery(node) || !iterm->get_source())
        return false;
    const CDB_ATOM_NODE* driver = iterm->get_source()->get_my_node();
    if (is_hipi(node))
        return !is_hipi(driver) && node->get_single_oterm() &&
               std::ranges::none_of(node->get_single_oterm()->fanout(), is_hipi, &CDB_ATOM_ITERM::get_my_node);
    const CDB_ATOM_OTERM* before = is_hipi(driver) ? driver->get_source_of(INPUT_PORT::D) : nullptr;
    return before && !is_hipi(before->get_my_node()) && !is_periphery(before->get_my_node());
}

/// Shuffled; at most `count`, unless that is 0.
struct CANDIDATES {
    std::vector<CDB_ATOM_ITERM*> taken;
    size_t available;
};

CANDIDATES ftcl_eco_collect_test_candidates(ITERM_TEST accepts, uint32_t count)
{
    std::vector<CDB_ATOM_ITERM*> iterms;
    for (const CDB_ATOM_NODE* node : all_nodes())
        std::ranges::copy_if(node->iterms(), std::back_inserter(iterms),
                             [&](const CDB_ATOM_ITERM* iterm) { return !iterm->is_global() && accepts(iterm); });
    ftcl_eco_shuffle(iterms);
    const size_t available = iterms.size();
    if (count != 0 && count < available)
        iterms.resize(count);
    return {iterms, available};
}

// Rerouting

bool ftcl_eco_random_reroutes(uint32_t count, ITERM_TEST accepts)
{
    const CANDIDATES candidates = ftcl_eco_collect_test_candidates(accepts, count);
    size_t rerouted = 0;
    for (CDB_ATOM_ITERM* iterm : candidates.taken) {
        rerouted += *try_edit([&] {
            vcm().reroute(iterm);
            return true;
        });
    }
    ftcl_debug_print("Successfully rerouted %u of %u attempted connections (requested=%u, candidates=%u)", rerouted,
                     candidates.taken.size(), count, candidates.available);
    return true;
}

bool ftcl_eco_vcm_internal_test_reroute_pins(Tcl_Interp*, uint32_t count)
{
    ftcl_debug_print("Perform %u random pin reroutes", count);
    return ftcl_eco_random_reroutes(count, is_pin_connection);
}

bool ftcl_eco_vcm_internal_test_reroute_hipis(Tcl_Interp*, uint32_t count)
{
    ftcl_debug_print("Perform %u random k=1 c2c hipi reroutes", count);
    return ftcl_eco_random_reroutes(count, is_at_single_hipi);
}

// Register conversions

struct CONVERSIONS {
    /// Each new fabric register with the register whose job it took.
    std::vector<std::pair<CDB_ATOM_NODE*, CDB_ATOM_NODE*>> to_undo;
    std::vector<CDB_ATOM_NODE*> to_remove;
};

CONVERSIONS convert_registers(uint32_t count)
{
    CONVERSIONS conversions;
    uint32_t attempts = 0;
    uint32_t moves = 0;
    for (CDB_ATOM_NODE* node : all_nodes()) {
        if (node->get_mode() != ATOM_MODE::ALE_FF || !node->is_modifiable())
            continue;
        const auto move = moves % 4 == 3 ? move_backward_to_hipi : move_forward_to_hipi;
        const std::optional<bool> is_moved = try_edit([&] { return move(node, GID::NONE); });
        if (is_moved == true && moves++ % 2 == 1) {
            conversions.to_remove.push_back(node);
        } else if (is_moved == true) {
            for (const CDB_ATOM_ITERM* fanout : node->get_single_oterm()->fanout())
                conversions.to_undo.emplace_back(fanout->get_my_node(), node);
        }
        if (is_moved.has_value() && ++attempts == count)
            break;
    }
    ftcl_debug_print("Attempted to move %u FFs into HIPIs (num_moved=%u, num_requested=%u)", attempts, moves, count);
    return conversions;
}

bool undo_by_hand(const CONVERSIONS& conversions)
{
    const bool ok = conversions.to_undo.empty() || *try_edit([&] {
                        for (const auto& [hipi, converted] : conversions.to_undo) {
                            ftcl_eco_splice_out_register(hipi, false);
                            vcm().set_atom_parameter(converted, ATOM_PARAMETER::BYPASS, false);
                        }
                        return true;
                    });
    ftcl_debug_print("Undid %u FFs into HIPIs", conversions.to_undo.size());
    return ok;
}

bool ftcl_eco_vcm_internal_test(Tcl_Interp*, uint32_t count)
{
    ftcl_debug_print("Perform %u random commands", count);
    const CONVERSIONS conversions = convert_registers(count);
    if (!undo_by_hand(conversions))
        return false;
    const auto removed = std::ranges::count_if(conversions.to_remove, [](CDB_ATOM_NODE* node) {
        return node->get_number_of_fanout() <= MAX_BYPASS_FANOUT &&
               try_edit([&] { return ftcl_eco_remove_bypass_ff(node); }) == true;
    });
    ftcl_debug_print("Removed %u bypass registers (attempted %u)", removed, conversions.to_remove.size());
    return true;
}

// Wire LUTs

void evaluate_on(Tcl_Interp* interp, const std::string& subcommand, const std::string& name)
{
    ftcl_debug_print("ECO_TEST_INTERNAL: eco %s {%s}", subcommand, name);
    ftcl_eco_eval_int(interp, {"eco", subcommand, name});
}

bool ftcl_eco_vcm_internal_test_periph_wireluts(Tcl_Interp* interp, uint32_t count)
{
    const CANDIDATES slots = ftcl_eco_collect_test_candidates(is_wirelut_slot, count);
    for (const CDB_ATOM_ITERM* iterm : slots.taken)
        evaluate_on(interp, "add_wirelut", ftcl_eco_iterm_name(iterm));
    ftcl_debug_print("ECO_TEST_INTERNAL tried to add %u wireluts", slots.taken.size());

    const CANDIDATES wireluts = ftcl_eco_collect_test_candidates(is_wirelut_input, count);
    for (const CDB_ATOM_ITERM* iterm : wireluts.taken) {
        if (iterm->get_my_node()->is_live())
            evaluate_on(interp, "remove_wirelut", iterm->get_my_node()->get_string_hpath());
    }
    ftcl_debug_print("ECO_TEST_INTERNAL tried to removed %u wireluts", wireluts.taken.size());
    return true;
}

// Placement

std::vector<CDB_ATOM_NODE*> collect_placeable_nodes()
{
    std::vector<CDB_ATOM_NODE*> nodes = all_nodes();
    std::erase_if(nodes,
                  [](const CDB_ATOM_NODE* node) { return !node->is_lcell() && node->get_mode() != ATOM_MODE::ALE_FF; });
    for (const CDB_ATOM_NODE* node : nodes)
        ftcl_debug_print("Adding placeable lcell %s id %u %s", node->is_lcell() ? "comb" : "ff", node->get_id(),
                         node->get_string_hpath());
    return nodes;
}

GID find_neighbouring_site(CDB_ATOM_NODE* node)
{
    const XY at = *PLACE_DB::get()->get_xy_from_gid(node->get_location_index());
    for (XY tile : {XY{at.x - 1, at.y}, XY{at.x, at.y - 1}, XY{at.x + 1, at.y}, XY{at.x, at.y + 1}}) {
        if (const GID site = vcm().find_location_at_xy(node, tile).gid; site != GID::NONE)
            return site;
    }
    return GID::NONE;
}

bool move_with_editor(CDB_ATOM_NODE* node, GID site)
{
    const std::optional<bool> is_moved = try_edit([&] { return vcm().set_location(node, site); });
    if (!is_moved)
        return ftcl_eco_refuse("  could not complete move to target location");
    return *is_moved || ftcl_eco_refuse("  legalization failed!");
}

/// Through Tcl, or with a null interpreter directly.
void move_one_step(Tcl_Interp* interp, CDB_ATOM_NODE* node)
{
    const std::string name = node->get_string_hpath();
    ftcl_debug_print("Finding new placement for node %u %s at gid %u", node->get_id(), name,
                     node->get_location_index());
    const GID site = find_neighbouring_site(node);
    if (site == GID::NONE) {
        ftcl_debug_print("  could not find an alternative location");
        return;
    }
    const std::string location = stl_sprintf("GID:%u", site);
    ftcl_debug_print("ECO_TEST_INTERNAL: eco move_node %s %s", name, location);
    // By id, since a comma in a name would split it.
    const std::string id = std::to_string(index_of(node->get_id()));
    const std::string& word = name.find(',') == std::string::npos ? name : id;
    if (interp ? ftcl_eco_eval_int(interp, {"eco", "move_node", word, location}) : move_with_editor(node, site))
        ftcl_debug_print("Successfully moved node %u %s to gid %u", node->get_id(), name, site);
}

bool ftcl_eco_vcm_internal_test_plc(Tcl_Interp* interp, uint32_t count)
{
    const bool uses_tcl = cfg_is_on("vcm_internal_test_use_tcl_api", true);
    std::vector<CDB_ATOM_NODE*> nodes = collect_placeable_nodes();
    if (nodes.empty()) {
        ftcl_debug_print("No placeable objects");
        return true;
    }
    const auto combs = std::ranges::count_if(nodes, &CDB_ATOM_NODE::is_lcell);
    ftcl_debug_print("Got %d combs and %d ffs that can be placed", combs, std::ssize(nodes) - combs);
    ftcl_debug_print("Performing %u random placement commands", count);
    if (uses_tcl)
        ftcl_eco_eval(interp, {"eco", "set_auto_legalize", "on"});

    ftcl_eco_shuffle(nodes);
    for (uint32_t step = 0; step < count; ++step) {
        if (CDB_ATOM_NODE* node = nodes[step % nodes.size()]; node->is_placed())
            move_one_step(uses_tcl ? interp : nullptr, node);
    }
    return true;
}

template <bool (&TEST)(Tcl_Interp*, uint32_t)>
bool with_count(ATCL_ARGS& args)
{
    const std::string& word = ftcl_eco_arg(args, 1);
    const std::optional<int32_t> count = word.empty() ? DEFAULT_COUNT : ftcl_eco_read_int(word);
    if (count && *count >= 0)
        return TEST(args.interp(), static_cast<uint32_t>(*count));
    ftcl_eco_post_error("ECO: Invalid count \"%s\".", word);
    return false;
}

const FTCL_ECO_SUBCOMMANDS l_subcommands{
    {"__internal_test", FTCL_ECO_KIND::EDIT, with_count<ftcl_eco_vcm_internal_test>},
    {"__internal_test_plc", FTCL_ECO_KIND::EDIT, with_count<ftcl_eco_vcm_internal_test_plc>},
    {"__internal_test_reroute_pins", FTCL_ECO_KIND::EDIT, with_count<ftcl_eco_vcm_internal_test_reroute_pins>},
    {"__internal_test_reroute_hipis", FTCL_ECO_KIND::EDIT, with_count<ftcl_eco_vcm_internal_test_reroute_hipis>},
    {"__internal_test_periph_wireluts", FTCL_ECO_KIND::EDIT, with_count<ftcl_eco_vcm_internal_test_periph_wireluts>},
};

} // namespace
