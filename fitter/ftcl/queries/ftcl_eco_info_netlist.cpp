// The keys of `eco get_info` about nodes and their terminals.

#include "fitter/ftcl/edits/ftcl_eco_budgets.h"
#include "fitter/ftcl/edits/ftcl_eco_bypass.h"
#include "fitter/ftcl/edits/ftcl_eco_clk_pulse.h"
#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/placement/ftcl_eco_locations.h"
#include "fitter/ftcl/queries/ftcl_eco_info.h"
#include "platform/core/sprintf.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/netlist/cut_lcell_util.h"
#include "platform/project/qhd_design.h"

namespace {

const CDB_ATOM_NETLIST& top_netlist()
{
    return *QHD_DESIGN::current().get_top_netlist();
}

bool refuse_missing_node(const ATCL_ARGS& args)
{
    return ftcl_eco_refuse("Error: Node not found %s", ftcl_eco_arg(args, 2));
}

// These turn a question about a node or an input into a handler that looks it up first.

template <bool (*ANSWER)(const ATCL_ARGS&, const CDB_ATOM_NODE*)>
bool about_node(const ATCL_ARGS& args)
{
    const CDB_ATOM_NODE* node = ftcl_eco_get_node_by_name(ftcl_eco_arg(args, 2));
    return node ? ANSWER(args, node) : refuse_missing_node(args);
}

template <bool (*ANSWER)(const ATCL_ARGS&, const CDB_ATOM_ITERM*)>
bool about_iterm(const ATCL_ARGS& args)
{
    const CDB_ATOM_ITERM* iterm = ftcl_eco_iterm_operand(ftcl_eco_arg(args, 2));
    return iterm && ANSWER(args, iterm);
}

/// Unlike `ftcl_eco_iterm_operand`, it gives "-" no meaning and posts nothing.
const CDB_ATOM_ITERM* find_named_iterm(const ATCL_ARGS& args)
{
    const CDB_ATOM_ITERM* iterm = get_iterm_by_name(ftcl_eco_arg(args, 2));
    if (!iterm)
        ftcl_debug_print("Failed to find iterm: %s", ftcl_eco_arg(args, 2));
    return iterm;
}

template <class TERMINAL>
bool answer_terminals(const ATCL_ARGS& args, std::span<TERMINAL* const> terminals, std::string_view label,
                      std::string (*name_of)(const TERMINAL*))
{
    std::string text;
    for (const TERMINAL* terminal : terminals) {
        const std::string name = name_of(terminal);
        ftcl_debug_print("%s: %s", label, name);
        text += text.empty() ? name : " " + name;
    }
    return ftcl_eco_answer(args, text);
}

bool answer_iterms(const ATCL_ARGS& args, std::span<CDB_ATOM_ITERM* const> iterms)
{
    return answer_terminals(args, iterms, "ITERM", ftcl_eco_iterm_name);
}

bool get_gid(const ATCL_ARGS& args)
{
    const CDB_ATOM_NODE* node = ftcl_eco_get_node_by_name(ftcl_eco_arg(args, 2));
    if (const CDB_ATOM_ITERM* iterm = node ? nullptr : ftcl_eco_find_iterm(ftcl_eco_arg(args, 2), false))
        node = iterm->get_my_node();
    if (!node)
        return refuse_missing_node(args);
    const uint32_t gid = format_as(node->get_location_index());
    ftcl_debug_print("Found gid for node %s=%u", node->get_instance_name()->get_short_hpath(), gid);
    return ftcl_eco_answer(args, gid);
}

bool get_xy(const ATCL_ARGS& args, const CDB_ATOM_NODE* node)
{
    const std::optional<XY> tile = ftcl_eco_get_node_xy(node);
    if (!tile)
        return ftcl_eco_refuse("Error: Node is not placed %s", ftcl_eco_arg(args, 2));
    const std::string text = stl_sprintf("X%dY%d", tile->x, tile->y);
    ftcl_debug_print("Found gid for node %s=%s", node->get_instance_name()->get_short_hpath(), text);
    return ftcl_eco_answer(args, text);
}

bool get_partition(const ATCL_ARGS& args, const CDB_ATOM_NODE* node)
{
    const std::string name = QHD_DESIGN::current().get_partition_of(node).get_name();
    ftcl_debug_print("Partition for node %s=%s", ftcl_eco_arg(args, 2), name);
    return ftcl_eco_answer(args, name);
}

bool is_wirelut(const ATCL_ARGS& args, const CDB_ATOM_NODE* node)
{
    return ftcl_eco_answer(args, CUT_LCELL_UTIL::atom_is_wire_lut(node));
}

bool is_timing_dt(const ATCL_ARGS& args, const CDB_ATOM_NODE* node)
{
    return ftcl_eco_answer(args, FTCL_ECO_CONTEXT::get().vcm.is_timing_dont_touch(node));
}

bool get_iterms(const ATCL_ARGS& args, const CDB_ATOM_NODE* node)
{
    return answer_iterms(args, node->iterms());
}

bool get_oterms(const ATCL_ARGS& args, const CDB_ATOM_NODE* node)
{
    return answer_terminals(args, node->oterms(), "OTERM", ftcl_eco_oterm_name);
}

bool get_node_ids(const ATCL_ARGS& args)
{
    std::vector<std::string> ids;
    for (const CDB_ATOM_NODE* node : top_netlist().nodes())
        ids.push_back(std::to_string(format_as(node->get_id())));
    args.ok_list(ids);
    return true;
}

bool get_node_name(const ATCL_ARGS& args)
{
    const ATOM_ID id{ftcl_eco_read_uint(ftcl_eco_arg(args, 2)).value_or(UINT32_MAX)};
    const CDB_ATOM_NODE* node = top_netlist().get_atom_by_id(id);
    return node ? ftcl_eco_answer(args, node->get_string_hpath())
                : ftcl_eco_refuse("Failed to find atom by id: %u", id);
}

bool is_bypassed(const ATCL_ARGS& args)
{
    const CDB_ATOM_NODE* node = ftcl_eco_node_operand(ftcl_eco_arg(args, 2));
    return node && ftcl_eco_answer(args, CUT_HIPI_UTIL::is_ff_bypassed(node));
}

bool get_pulse_width(const ATCL_ARGS& args)
{
    const CDB_ATOM_NODE* node = ftcl_eco_node_operand(ftcl_eco_arg(args, 2));
    return node && ftcl_eco_answer(args, node->get_parameter(ATOM_PARAMETER::PULSE_WIDTH));
}

bool is_routed_bypass_ff(const CDB_ATOM_NODE* node)
{
    return node->get_mode() == ATOM_MODE::ALE_FF && CUT_HIPI_UTIL::is_ff_bypassed(node) &&
           ftcl_eco_is_simple_bypass_ff(node) &&
           ftcl_eco_get_routing().find({node->get_id(), INPUT_PORT::D}) != RECORD_ID::NONE;
}

bool print_bypass_ff(const ATCL_ARGS& args)
{
    if (ftcl_eco_arg(args, 2).empty())
        return ftcl_eco_refuse("Error: must specify filename!");
    std::string lines;
    for (const CDB_ATOM_NODE* node : top_netlist().nodes()) {
        if (is_routed_bypass_ff(node))
            lines += node->get_instance_name()->get_short_hpath() + '\n';
    }
    return ftcl_eco_write_query_file(ftcl_eco_arg(args, 2), lines);
}

bool get_last_iterm(const ATCL_ARGS& args)
{
    const CDB_ATOM_ITERM* iterm = top_netlist().find_iterm(l_eco_state.last_iterm);
    return ftcl_eco_answer(args, iterm ? ftcl_eco_iterm_name(iterm) : "");
}

bool get_tlp_iterms(const ATCL_ARGS& args)
{
    CDB_ATOM_ITERM* iterm = get_iterm_by_name(ftcl_eco_arg(args, 2));
    return iterm ? answer_iterms(args, ftcl_eco_get_tlp_iterms(iterm)) : refuse_missing_node(args);
}

bool get_ir_iterms(const ATCL_ARGS& args)
{
    if (!l_eco_state.last_result.is_ok())
        return ftcl_eco_refuse("Error: No IR result available");
    // An undo or a removal may have taken some of them away since.
    std::vector<CDB_ATOM_ITERM*> iterms;
    for (const CDB_ATOM_LOGICAL_PORT& port : l_eco_state.last_result.rerouted_iterms) {
        if (CDB_ATOM_ITERM* iterm = top_netlist().find_iterm(port))
            iterms.push_back(iterm);
    }
    return answer_iterms(args, iterms);
}

bool get_fanin(const ATCL_ARGS& args, const CDB_ATOM_ITERM* iterm)
{
    return ftcl_eco_answer(args, iterm->get_source() ? ftcl_eco_oterm_name(iterm->get_source()) : "");
}

bool get_fanout(const ATCL_ARGS& args)
{
    const CDB_ATOM_OTERM* oterm = ftcl_eco_get_oterm_by_name(ftcl_eco_arg(args, 2));
    return oterm ? answer_iterms(args, oterm->fanout())
                 : ftcl_eco_refuse("Error: Oterm not found %s", ftcl_eco_arg(args, 2));
}

bool get_hipi_driver(const ATCL_ARGS& args, const CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_NODE* driver = iterm->get_source() ? iterm->get_source()->get_my_node() : nullptr;
    const CDB_ATOM_ITERM* data =
        driver && CUT_ATOM_UTIL::is_hipi_marked_reg(driver) ? driver->get_input_term_by_type(INPUT_PORT::D) : nullptr;
    return ftcl_eco_answer(args, data ? ftcl_eco_iterm_name(data) : "");
}

bool iterm_is_inverted(const ATCL_ARGS& args)
{
    const CDB_ATOM_ITERM* iterm = find_named_iterm(args);
    return iterm && ftcl_eco_answer(args, iterm->is_inverted());
}

/// Every input of the device has an inverter.
bool iterm_has_programmable_invert(const ATCL_ARGS& args)
{
    return find_named_iterm(args) && ftcl_eco_answer(args, 1);
}

bool get_clk_pulse_location(const ATCL_ARGS& args, const CDB_ATOM_ITERM* iterm)
{
    const GID site = ftcl_eco_find_clk_pulse_gid(iterm, ftcl_eco_get_routing());
    if (site == GID::NONE)
        return ftcl_eco_refuse("Could not find clock routing with clk_pulse from iterm %s", ftcl_eco_arg(args, 2));
    return ftcl_eco_answer(args, format_as(site));
}

const FTCL_ECO_INFO_KEYS l_keys{
    {"gid", get_gid},
    {"xy", about_node<get_xy>},
    {"partition", about_node<get_partition>},
    {"is_wirelut", about_node<is_wirelut>},
    {"is_timing_dt", about_node<is_timing_dt>},
    {"iterms", about_node<get_iterms>},
    {"oterms", about_node<get_oterms>},
    {"node_ids", get_node_ids},
    {"node_name", get_node_name},
    {"is_bypassed", is_bypassed},
    {"get_pulse_width", get_pulse_width},
    {"print_bypass_ff", print_bypass_ff},
    {"last_iterm", get_last_iterm},
    {"tlp_iterms", get_tlp_iterms},
    {"ir_iterms", get_ir_iterms},
    {"iterm_driver", about_iterm<get_fanin>},
    {"fanin", about_iterm<get_fanin>},
    {"fanout", get_fanout},
    {"hipi_driver", about_iterm<get_hipi_driver>},
    {"iterm_is_inverted", iterm_is_inverted},
    {"iterm_has_programmable_invert", iterm_has_programmable_invert},
    {"clk_pulse_location", about_iterm<get_clk_pulse_location>},
};

} // namespace
