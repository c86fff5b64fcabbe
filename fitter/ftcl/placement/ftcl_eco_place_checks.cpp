#include "fitter/ftcl/placement/ftcl_eco_place_checks.h"

#include "fitter/ftcl/eco/ftcl_eco_translator.h"
#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/inert/programming_data.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>

namespace {

bool ftcl_eco_drives_global_routing(const CDB_ATOM_NODE* node)
{
    const LCHIP_HIPI_MANAGER clocks = FTCL_ECO_CONTEXT::get().vcm.get_hipi_legality();
    return std::ranges::any_of(
        node->oterms(), [&](const CDB_ATOM_OTERM* oterm) { return !clocks.get_routed_clock_region(oterm).empty(); });
}

} // namespace

bool ftcl_eco_is_lcell_or_supported_ff(const CDB_ATOM_NODE* node)
{
    return node->is_lcell() || node->is_logic_module() || node->get_mode() == ATOM_MODE::ALE_FF ||
           node->get_mode() == ATOM_MODE::DEV_PHYS_IMPL_HIPI;
}

bool ftcl_eco_others_are_placed(const CDB_ATOM_NODE* node)
{
    return std::ranges::all_of(FTCL_ECO_CONTEXT::get().get_unplaced_modified_nodes(true),
                               [node](const CDB_ATOM_NODE* unplaced) { return unplaced == node; });
}

bool ftcl_eco_flag_arg(const ATCL_ARGS& args, int number)
{
    return args.get_int_arg_pos_option("arg" + std::to_string(number)) == 1;
}

std::optional<int> ftcl_eco_read_count(const std::string& word, std::string_view meaning, int fallback)
{
    const std::optional<int> number = word.empty() ? fallback : ftcl_eco_read_int(word);
    if (!number)
        ftcl_eco_post_error("ECO: Invalid %s \"%s\": expected a 32-bit integer.", meaning, word);
    return number;
}

CDB_ATOM_NODE* ftcl_eco_require_node(const std::string& name)
{
    CDB_ATOM_NODE* node = ftcl_eco_get_node_by_name(name);
    if (!node) {
        const std::string closest = ftcl_eco_closest_node_phrase(name);
        ftcl_eco_post_error("Failed to find node: \"%s\"%s", name, closest.empty() ? "" : ". " + closest);
    }
    return node;
}

bool ftcl_eco_refuse_node_kind(const std::string& name)
{
    ftcl_eco_post_error("\"%s\" is not an LCELL or a supported FF", name);
    return false;
}

bool ftcl_eco_require_clock(const CDB_ATOM_NODE* node, const std::string& name, std::string_view action)
{
    if (!node->is_ff() || node->get_source_of(INPUT_PORT::CLK))
        return true;
    ftcl_eco_post_msg(ftcl_msg_eco_place_node_without_clock(action, name));
    return false;
}

bool ftcl_eco_require_movable(const CDB_ATOM_NODE* node, const std::string& name)
{
    if (!ftcl_eco_require_clock(node, name, "place"))
        return false;
    if (!ftcl_eco_drives_global_routing(node))
        return true;
    ftcl_eco_post_error("ECO: Unable to place/move \"%s\" as it is driving global routing resources.", name);
    return false;
}

void ftcl_eco_clear_constraints(const CDB_ATOM_NODE* node)
{
    CDB_CHIP_DB_ENTRY::get()->get_constraints().forget(node->get_id());
}

void ftcl_eco_force_placement(const CDB_ATOM_NODE* node, const std::string& name)
{
    if (FITCC_QHD_PR_UTILITY::get_existing_instance()->is_active()) {
        ftcl_eco_post_message("warning", "ECO: Partial Reconfiguration detected. -force option will be ignored.");
        return;
    }
    ftcl_debug_print("Clearing constraints on atom %s", name);
    ftcl_eco_clear_constraints(node);
}
