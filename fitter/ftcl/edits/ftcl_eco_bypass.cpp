// Removing bypassed registers, and the settings of a register.

#include "fitter/ftcl/edits/ftcl_eco_bypass.h"

#include "fitter/ftcl/eco/ftcl_eco_commit.h"
#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/placement/ftcl_eco_place_checks.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/profiler.h"
#include "platform/core/scope_guard.h"
#include "platform/core/text.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/placement/place_db.h"
#include "platform/routing/cdb_re_routing.h"

#include <algorithm>

namespace {

bool is_routed(const CDB_ATOM_ITERM* iterm)
{
    return ftcl_eco_get_routing().find_through_register(iterm) != RECORD_ID::NONE;
}

std::vector<CDB_ATOM_NODE*> collect_simple_bypass_registers()
{
    std::vector<CDB_ATOM_NODE*> nodes = FTCL_ECO_CONTEXT::get().env.get_atom_netlist()->nodes();
    std::erase_if(nodes, [](const CDB_ATOM_NODE* node) {
        return node->get_mode() != ATOM_MODE::ALE_FF || !CUT_HIPI_UTIL::is_ff_bypassed(node) ||
               !ftcl_eco_is_simple_bypass_ff(node);
    });
    return nodes;
}

/// For a register that is fed inside its logic element: the source takes over its routing.
bool ftcl_eco_remove_internal_bypass_ff(CDB_ATOM_NODE* node)
{
    static uint64_t removals = 0;
    if (!ftcl_eco_is_simple_bypass_ff(node) || !node->is_placed() ||
        is_routed(node->get_input_term_by_type(INPUT_PORT::D)))
        return false;
    ftcl_debug_print("remove_internal_bypass_ff( %s ) === %u", node->get_string_hpath(), removals++);

    VCM& vcm = FTCL_ECO_CONTEXT::get().vcm;
    CHECKPOINT_GUARD rollback(vcm);
    if (const CDB_ATOM_OTERM* output = node->get_single_oterm())
        vcm.move_port_map_and_routing(output, node->get_source_of(INPUT_PORT::D));
    ftcl_eco_splice_out_register(node, false);
    if (!ftcl_eco_check_ale_legality(PLACE_DB::get()->get_ale_atoms_of(node->get_location_index())))
        return ftcl_eco_refuse("Undoing internal bypass node %u due to ALE legality", node->get_id());
    rollback.dismiss();
    return true;
}

template <bool (&REMOVE)(CDB_ATOM_NODE*)>
bool remove_named(ATCL_ARGS& args)
{
    GEN_PROFILE_SCOPE scope("FTCL", ftcl_eco_subcommand(args), "ECO");
    CDB_ATOM_NODE* node = ftcl_eco_node_operand(ftcl_eco_arg(args, 1));
    if (node)
        ftcl_debug_print("%s( %s )", ftcl_eco_subcommand(args), ftcl_eco_arg(args, 1));
    return node && REMOVE(node);
}

// Each removal is a subcommand of its own, which the dispatcher legalizes and takes back if that fails.
bool ftcl_eco_vcm_remove_all_bypass_ff(ATCL_ARGS& args)
{
    GEN_PROFILE_SCOPE scope("FTCL", "remove_all_bypass_ff", "ECO");
    const uint32_t maximum = ftcl_eco_read_uint(ftcl_eco_arg(args, 1)).value_or(UINT32_MAX);
    std::vector<CDB_ATOM_NODE*> nodes = collect_simple_bypass_registers();
    nodes.resize(std::min<size_t>(nodes.size(), maximum));

    const SCOPE_GUARD restore(
        [before = std::exchange(l_eco_state.auto_legalize, true)] { l_eco_state.auto_legalize = before; });
    size_t removed = 0;
    for (const CDB_ATOM_NODE* node : nodes) {
        ftcl_debug_print("ECO_TEST_INTERNAL: eco remove_bypass_ff {%s}", node->get_string_hpath());
        removed += ftcl_eco_eval_int(args.interp(), {"eco", "remove_bypass_ff", node->get_string_hpath()});
    }
    ftcl_debug_print("Removed %u bypass nodes, attempted=%u, maximum=%u", removed, nodes.size(), maximum);
    return true;
}

bool ftcl_eco_vcm_remove_all_internal_bypass_ff(ATCL_ARGS&)
{
    GEN_PROFILE_SCOPE scope("FTCL", "remove_all_internal_bypass_ff", "ECO");
    std::vector<CDB_ATOM_NODE*> nodes = collect_simple_bypass_registers();
    std::erase_if(nodes, [](const CDB_ATOM_NODE* node) {
        return is_routed(node->get_input_term_by_type(INPUT_PORT::D)) || !node->get_single_oterm() ||
               !std::ranges::all_of(node->get_single_oterm()->fanout(), is_routed);
    });
    const auto removed = std::ranges::count_if(nodes, ftcl_eco_remove_internal_bypass_ff);
    const VCM_IMPLEMENT_STATUS status = FTCL_ECO_CONTEXT::get().legalize();
    ftcl_debug_print("Removed %u internal bypass nodes, attempted %u", removed, nodes.size());
    return status == VCM_IMPLEMENT_STATUS::OK;
}

bool ftcl_eco_vcm_set_bypass(ATCL_ARGS& args)
{
    CDB_ATOM_NODE* node = ftcl_eco_node_operand(ftcl_eco_arg(args, 1));
    const std::string value = gen_toupper(ftcl_eco_arg(args, 2));
    if (node)
        FTCL_ECO_CONTEXT::get().vcm.set_atom_parameter(node, ATOM_PARAMETER::BYPASS, value != "OFF" && value != "0");
    return node;
}

bool ftcl_eco_vcm_set_pulse_width(ATCL_ARGS& args)
{
    CDB_ATOM_NODE* node = ftcl_eco_node_operand(ftcl_eco_arg(args, 1));
    if (!node)
        return false;
    const std::optional<int32_t> width = ftcl_eco_read_int(ftcl_eco_arg(args, 2));
    if (!width)
        return ftcl_eco_refuse("Illegal integer %s", ftcl_eco_arg(args, 2));
    FTCL_ECO_CONTEXT::get().vcm.set_atom_parameter(node, ATOM_PARAMETER::PULSE_WIDTH, *width);
    return true;
}

bool ftcl_eco_vcm_set_powers_up(ATCL_ARGS& args)
{
    const std::string& value = ftcl_eco_arg(args, 2);
    ftcl_debug_print("set_powers_up(%s), val(%s)", ftcl_eco_arg(args, 1), value);
    CDB_ATOM_NODE* node = ftcl_eco_require_node(ftcl_eco_arg(args, 1));
    if (!node)
        return false;
    const bool is_high = value == "1" || value == "true";
    if (!is_high && value != "0" && value != "false") {
        ftcl_eco_post_error(R"(Value %s is invalid for powers up setting, expecting "0", "1", "false", or "true")",
                            value);
        return false;
    }
    FTCL_ECO_CONTEXT::get().vcm.set_powers_up(node, is_high);
    return true;
}

bool ftcl_eco_vcm_taint(ATCL_ARGS& args)
{
    CDB_ATOM_NODE* node = ftcl_eco_require_node(ftcl_eco_arg(args, 1));
    if (node)
        FTCL_ECO_CONTEXT::get().vcm.set_atom_parameter(node, ATOM_PARAMETER::TAINT_ID, index_of(node->get_id()));
    return node;
}

const FTCL_ECO_SUBCOMMANDS l_subcommands{
    {"remove_bypass_ff", FTCL_ECO_KIND::EDIT, remove_named<ftcl_eco_remove_bypass_ff>},
    {"remove_internal_bypass_ff", FTCL_ECO_KIND::EDIT, remove_named<ftcl_eco_remove_internal_bypass_ff>},
    {"remove_all_bypass_ff", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_remove_all_bypass_ff},
    {"remove_all_internal_bypass_ff", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_remove_all_internal_bypass_ff},
    {"set_bypass", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_set_bypass},
    {"set_pulse_width", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_set_pulse_width},
    {"set_powers_up", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_set_powers_up},
    {"taint", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_taint},
};

} // namespace

bool ftcl_eco_is_simple_bypass_ff(const CDB_ATOM_NODE* node)
{
    const CDB_ATOM_ITERM* clock = node->get_input_term_by_type(INPUT_PORT::CLK);
    const CDB_ATOM_ITERM* data = node->get_input_term_by_type(INPUT_PORT::D);
    const CDB_ATOM_OTERM* source = data ? data->get_source(CDB_TRAVERSE::LOCAL) : nullptr;
    if (!node->is_ff() || !clock || !clock->get_source(CDB_TRAVERSE::LOCAL) || !source ||
        source->get_my_node()->is_hierarchy_boundary() || source->get_my_node() == node)
        return false;
    if (std::ranges::count_if(node->iterms(), &CDB_ATOM_ITERM::is_connected) > 2)
        return false;
    for (const CDB_ATOM_OTERM* output : node->oterms()) {
        for (const CDB_ATOM_ITERM* fanout : output->fanout(CDB_TRAVERSE::LOCAL)) {
            if (fanout->get_my_node()->is_hierarchy_boundary())
                return false;
        }
    }
    return node->is_modifiable();
}

bool ftcl_eco_remove_bypass_ff(CDB_ATOM_NODE* node)
{
    static uint64_t removals = 0;
    if (!ftcl_eco_is_simple_bypass_ff(node))
        return ftcl_eco_refuse("Not supported bypass_ff!");
    ftcl_debug_print("remove_bypass_ff( %s ) === %u", node->get_string_hpath(), removals++);
    ftcl_debug_print("bypass_ff had %u fanouts", node->get_number_of_fanout());
    ftcl_eco_splice_out_register(node, true);
    return true;
}

void ftcl_eco_splice_out_register(CDB_ATOM_NODE* node, bool remove_routing)
{
    FTCL_ECO_CONTEXT& context = FTCL_ECO_CONTEXT::get();
    CDB_ATOM_ITERM* data = node->get_input_term_by_type(INPUT_PORT::D);
    CDB_ATOM_OTERM* source = data->get_source(CDB_TRAVERSE::LOCAL);
    const VCM_CONNECTION input = context.vcm.disconnect(data, remove_routing);
    for (const CDB_ATOM_OTERM* output : node->oterms()) {
        for (CDB_ATOM_ITERM* fanout : output->fanout(CDB_TRAVERSE::LOCAL))
            context.connect(fanout, source, remove_routing, fanout->is_inverted() != input.invert,
                            fanout->is_global() || input.global);
    }
    context.delete_atom(node);
}
