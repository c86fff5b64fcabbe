// How the primitives find their operands, and what they ask of them before an edit.

#include "fitter/ftcl/basic/ftcl_eco_basic.h"
#include "fitter/ftcl/eco/ftcl_eco_dispatch.h"
#include "fitter/ftcl/eco/ftcl_eco_translator.h"
#include "fitter/ftcl/edits/ftcl_eco_connect.h"
#include "fitter/ftcl/frame/debug_print.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/sprintf.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/port_map.h"

#include <boost/algorithm/string/predicate.hpp>

#include <algorithm>
#include <optional>

namespace {

constexpr INPUT_PORT PORTS_MADE_ON_DEMAND[] = {
    INPUT_PORT::DATAA, INPUT_PORT::DATAB, INPUT_PORT::DATAC, INPUT_PORT::DATAD, INPUT_PORT::DATAE, INPUT_PORT::DATAF,
    INPUT_PORT::D,     INPUT_PORT::ENA,   INPUT_PORT::CLK,   INPUT_PORT::SCLR,  INPUT_PORT::CLRN,
};

bool is_cell(const CDB_ATOM_NODE* node)
{
    return node->is_lcell() || node->is_ff();
}

CDB_ATOM_NODE* report_if_missing(CDB_ATOM_NODE* node, const std::string& name)
{
    if (!node) {
        ftcl_debug_print("Cannot find atom - %s", name);
        ftcl_eco_post_msg(ftcl_msg_eco_node_not_found(name), ftcl_eco_closest_node_phrase(name));
    }
    return node;
}

// One of the inputs that a cell which is not yet placed may be given by naming it.
std::optional<INPUT_PORT> port_made_on_demand(std::string_view port_text)
{
    const FTCL_ECO_PORT_TEXT port = ftcl_eco_split_port_text(port_text);
    const auto named = std::ranges::find_if(PORTS_MADE_ON_DEMAND, [&](INPUT_PORT type) {
        return port.index == 0 && boost::algorithm::iequals(enum_name(type), port.name);
    });
    return named == std::end(PORTS_MADE_ON_DEMAND) ? std::nullopt : std::optional(*named);
}

bool names_output(const CDB_ATOM_NODE& node, std::string_view port_text)
{
    const FTCL_ECO_PORT_TEXT port = ftcl_eco_split_port_text(port_text);
    return std::ranges::any_of(node.oterms(), [&](const CDB_ATOM_OTERM* oterm) {
        return boost::algorithm::iequals(oterm->get_wysiwyg_port_name(), port.name);
    });
}

CDB_ATOM_ITERM* find_existing_input(const std::string& node, const std::string& port)
{
    CDB_ATOM_ITERM* iterm = port.empty() ? nullptr : ftcl_eco_get_iterm_of_node(node, port);
    return iterm && iterm->get_my_node()->is_port() ? ftcl_eco_get_port_iterm(iterm) : iterm;
}

} // namespace

CDB_ATOM_OTERM* ftcl_eco_get_signal_by_name(std::string_view name)
{
    CDB_ATOM_OTERM* oterm = ftcl_eco_get_oterm_by_name(name);
    if (!oterm || !oterm->get_my_node()->is_port())
        return oterm;
    CDB_ATOM_OTERM* beyond = ftcl_eco_get_port_oterm(oterm);
    if (beyond && beyond->get_my_node()->is_io_ibuf())
        ftcl_debug_print("Connecting %s's ibuf oterm instead of pin.", name);
    return beyond || oterm->get_my_node()->is_output_port() ? beyond : oterm;
}

CDB_ATOM_NODE* ftcl_eco_get_pad(CDB_ATOM_NODE* node)
{
    if (node->is_output_port()) {
        const CDB_ATOM_OTERM* source = node->get_source_of(INPUT_PORT::D);
        node = source ? source->get_my_node() : nullptr;
    } else if (node->is_port()) {
        const CDB_ATOM_OTERM* output = node->get_output_term_by_type(OUTPUT_PORT::PORT_OUT);
        const CDB_ATOM_ITERM* sink = output ? output->get_first_fanout() : nullptr;
        node = sink ? sink->get_my_node() : nullptr;
    }
    if (!node || !node->is_io_pad())
        return nullptr;
    ftcl_debug_print("pad is %s", node->get_string_hpath());
    return node;
}

CDB_ATOM_NODE* FTCL_ECO_BASIC::find_atom(const std::string& name)
{
    return report_if_missing(ftcl_eco_get_node_by_name(name), name);
}

CDB_ATOM_NODE* FTCL_ECO_BASIC::find_pin_or_atom(const std::string& name)
{
    return report_if_missing(ftcl_eco_get_pin_or_node_by_name(name), name);
}

CDB_ATOM_NODE* FTCL_ECO_BASIC::find_lut(const std::string& name)
{
    CDB_ATOM_NODE* node = find_atom(name);
    if (!node || node->is_lcell() || node->is_logic_module())
        return node;
    ftcl_debug_print("%s is not an lcell atom.", name);
    ftcl_eco_post_msg(ftcl_msg_eco_not_lcell(name));
    return nullptr;
}

CDB_ATOM_OTERM* FTCL_ECO_BASIC::find_oterm(const std::string& name)
{
    CDB_ATOM_OTERM* oterm = ftcl_eco_get_signal_by_name(name);
    if (!oterm) {
        ftcl_debug_print("Cannot find oterm - %s", name);
        ftcl_eco_post_msg(ftcl_msg_eco_oterm_not_found(name), ftcl_eco_closest_node_phrase(name));
    }
    return oterm;
}

CDB_ATOM_ITERM* FTCL_ECO_BASIC::find_iterm(const std::string& node, const std::string& port)
{
    CDB_ATOM_NODE* atom = find_atom(node);
    if (!atom)
        return nullptr;
    if (const std::optional<INPUT_PORT> type = is_unplaced_cell(atom) ? port_made_on_demand(port) : std::nullopt) {
        if (!CDB_ATOM_DEFINITION::of(atom->get_type()).find_input_port(*type)) {
            ftcl_eco_note_refusal(stl_sprintf("Node %s has no input %s", node, port));
            return nullptr;
        }
        return atom->create_input_term(*type);
    }
    if (CDB_ATOM_ITERM* iterm = find_existing_input(node, port))
        return iterm;

    ftcl_debug_print("Cannot find port %s in node %s", port, node);
    // Unplacing the node, as the message for a placed cell advises, gives it no input that is named as an output.
    if (names_output(*atom, port))
        ftcl_eco_post_msg(ftcl_msg_eco_port_not_found(port, node),
                          stl_sprintf("%s is an output. %s", port, ftcl_eco_inputs_phrase(*atom)));
    else
        ftcl_eco_post_msg(is_cell(atom) && atom->is_placed() ? ftcl_msg_eco_port_not_found_placed_ff_lut(port, node)
                                                             : ftcl_msg_eco_port_not_found(port, node),
                          ftcl_eco_inputs_phrase(*atom));
    return nullptr;
}

bool FTCL_ECO_BASIC::check_modifiable(const CDB_ATOM_NODE* node)
{
    if (!node->is_modifiable())
        ftcl_eco_post_error("ECO: Node \"%s\" is inside a read-only partition.", node->get_string_hpath());
    return node->is_modifiable();
}

bool FTCL_ECO_BASIC::is_unplaced_cell(const CDB_ATOM_NODE* node)
{
    return is_cell(node) && !node->is_placed();
}

bool FTCL_ECO_BASIC::iterm_connection_modifiable(const CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_NODE* node = iterm->get_my_node();
    // A register that takes its data straight from the LUT beside it still has a pin of its own to fall back on.
    const bool has_tlp = U2B2_PORT_MAP_DB::get_pin(iterm) != GID::NONE || U2B2_PORT_MAP_DB::is_fed_internally(iterm) ||
                         is_routing_gid(node->get_location_index());
    const CDB_INPUT_DEFINITION* input = iterm->get_definition();
    const bool is_dedicated = input && input->is_dedicated;
    ftcl_debug_print("iterm_has_tlp(%d), iterm fcd(%d)", has_tlp, is_dedicated);
    return has_tlp && !is_dedicated;
}

bool FTCL_ECO_BASIC::oterm_connection_modifiable(const CDB_ATOM_OTERM* oterm)
{
    const CDB_ATOM_NODE* node = oterm->get_my_node();
    const bool has_tlp = U2B2_PORT_MAP_DB::get_pin(oterm) != GID::NONE || is_routing_gid(node->get_location_index());
    const CDB_OUTPUT_DEFINITION* output =
        CDB_ATOM_DEFINITION::of(node->get_type()).find_output_port(oterm->get_port_type());
    const bool is_dedicated = output && output->is_dedicated;
    ftcl_debug_print("oterm_has_tlp(%d), oterm fcd(%d)", has_tlp, is_dedicated);
    return has_tlp && !is_dedicated;
}
