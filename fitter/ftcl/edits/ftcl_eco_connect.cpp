#include "fitter/ftcl/edits/ftcl_eco_connect.h"

#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/reports/post.h"
#include "fitter/ftcl/taps/ftcl_eco_scopelink_connect.h"
#include "fitter/ftcl/taps/ftcl_eco_scopelink_ports.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/engines/editor/vcm_util.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cut_lcell_util.h"

namespace {

CDB_ATOM_ITERM* output_buffer_input(const CDB_ATOM_ITERM* pin_input)
{
    const CDB_ATOM_OTERM* driver = pin_input->get_source();
    if (driver && driver->get_my_node()->is_io_pad())
        driver = driver->get_my_node()->get_source_of(INPUT_PORT::PADIN);
    return driver && driver->get_my_node()->is_io_obuf() ? driver->get_my_node()->get_input_term_by_type(INPUT_PORT::I)
                                                         : nullptr;
}

CDB_ATOM_OTERM* input_buffer_output(const CDB_ATOM_OTERM* pin_output)
{
    const CDB_ATOM_ITERM* sink = pin_output->get_first_fanout();
    if (sink && sink->get_my_node()->is_io_pad()) {
        const CDB_ATOM_OTERM* pad_output = sink->get_my_node()->get_output_term_by_type(OUTPUT_PORT::PADOUT);
        sink = pad_output ? pad_output->get_first_fanout() : nullptr;
    }
    return sink && sink->get_my_node()->is_io_ibuf() ? sink->get_my_node()->get_output_term_by_type(OUTPUT_PORT::O)
                                                     : nullptr;
}

/// A flag that two option words can force on or off. The first wins.
bool choose_flag(const std::string& options, std::string_view on, std::string_view off, bool present)
{
    return ftcl_eco_has_option(options, on) || (present && !ftcl_eco_has_option(options, off));
}

bool ftcl_eco_vcm_connect(ATCL_ARGS& args)
{
    GEN_PROFILE_SCOPE scope("FTCL", "connect_iterm", "ECO");
    const std::string& source_name = ftcl_eco_arg(args, 1);
    const std::string& sink_name = ftcl_eco_arg(args, 2);
    const std::string& options = ftcl_eco_arg(args, 3);
    ftcl_debug_print("connect_iterm( %s, %s, %s )", source_name, sink_name, options);

    CDB_ATOM_ITERM* iterm = get_iterm_by_name(sink_name);
    CDB_ATOM_OTERM* oterm = ftcl_eco_get_oterm_by_name(source_name);
    const bool names_device_output = iterm && iterm->get_my_node()->is(ATOM_TYPE::PIN);
    if (iterm && iterm->get_my_node()->is_port())
        iterm = ftcl_eco_get_port_iterm(iterm);
    if (oterm && oterm->get_my_node()->is_port())
        oterm = ftcl_eco_get_port_oterm(oterm);
    if (!oterm)
        ftcl_eco_note_refusal(stl_sprintf("Failed to find the output %s", source_name));
    if (!iterm || !oterm)
        return ftcl_eco_refuse("Failed to find oterm or iterm! %p %p", static_cast<const void*>(oterm),
                               static_cast<const void*>(iterm));

    // The user speaks of the pin, so an inversion at its buffer is no part of what the new connection should keep.
    const bool keeps_inversion = iterm->is_inverted() && !names_device_output;
    if (!ftcl_eco_has_option(options, "force") && iterm->get_source() == oterm &&
        keeps_inversion == iterm->is_inverted()) {
        ftcl_debug_print("Already connected to src_oterm...");
        return true;
    }

    const CDB_ATOM_NODE* sink = iterm->get_my_node();
    if (ftcl_eco_slk_is_connecting_taps()) {
        if (auto* bridged =
                ftcl_eco_slk_create_boundary_port_chain(source_name, oterm, sink->get_parent_netlist(), false))
            oterm = bridged;
    }
    if (oterm->get_my_node()->get_parent_netlist() != sink->get_parent_netlist())
        return ftcl_eco_refuse("Unable to create connection across different partitions: %d %d",
                               oterm->get_my_node()->get_id(), sink->get_id());
    if (!sink->is_modifiable())
        return ftcl_eco_refuse("Connection from %s to %s is in a read-only partition", source_name, sink_name);

    FTCL_ECO_CONTEXT::get().connect(iterm, oterm, !ftcl_eco_has_option(options, "keep_routing"),
                                    choose_flag(options, "invert", "no_invert", keeps_inversion),
                                    choose_flag(options, "global", "no_global", iterm->is_global()));
    return true;
}

bool ftcl_eco_vcm_disconnect(ATCL_ARGS& args)
{
    GEN_PROFILE_SCOPE scope("FTCL", "disconnect_iterm", "ECO");
    const std::string& name = ftcl_eco_arg(args, 1);
    const std::string& options = ftcl_eco_arg(args, 2);
    ftcl_debug_print("disconnect_iterm( %s )", name);
    CDB_ATOM_ITERM* iterm = ftcl_eco_iterm_operand(name);
    if (!iterm)
        return false;
    if (!iterm->get_source())
        return ftcl_eco_refuse("Already disconnected...");
    if (!iterm->get_my_node()->is_modifiable())
        return ftcl_eco_refuse("Iterm %s is in a read-only partition", name);

    std::vector<CDB_ATOM_ITERM*> sharers;
    if (ftcl_eco_subcommand(args) == "disconnect_tlp" || ftcl_eco_has_option(options, "disconnect_tlp"))
        sharers = VCM_UTIL::get_shared_tlp_iterms(iterm, ftcl_eco_get_routing());
    l_eco_state.last_iterm = iterm;
    FTCL_ECO_CONTEXT& context = FTCL_ECO_CONTEXT::get();
    context.disconnect(iterm, !ftcl_eco_has_option(options, "keep_routing"));
    for (CDB_ATOM_ITERM* sharer : sharers)
        context.disconnect(sharer, true);
    return true;
}

bool ftcl_eco_vcm_reconnect(ATCL_ARGS& args)
{
    GEN_PROFILE_SCOPE scope("FTCL", "reconnect_iterm", "ECO");
    ftcl_debug_print("reconnect_iterm( %s )", ftcl_eco_arg(args, 1));
    CDB_ATOM_ITERM* iterm = ftcl_eco_iterm_operand(ftcl_eco_arg(args, 1));
    if (!iterm)
        return false;
    CDB_ATOM_OTERM* driver = iterm->get_source(CDB_TRAVERSE::LOCAL);
    if (!driver)
        return ftcl_eco_refuse("No driver...");
    if (!ftcl_eco_is_routing_modifiable(iterm))
        return ftcl_eco_refuse("Routing is read-only");
    l_eco_state.last_iterm = iterm;
    FTCL_ECO_CONTEXT::get().connect(iterm, driver, true, iterm->is_inverted(), iterm->is_global());
    return true;
}

bool ftcl_eco_vcm_reroute(ATCL_ARGS& args)
{
    GEN_PROFILE_SCOPE scope("FTCL", "reroute_iterm", "ECO");
    const std::string& mode = ftcl_eco_arg(args, 2);
    ftcl_debug_print("reroute_iterm( %s, %s )", ftcl_eco_arg(args, 1), mode);
    CDB_ATOM_ITERM* iterm = ftcl_eco_iterm_operand(ftcl_eco_arg(args, 1));
    if (!iterm)
        return false;
    if (!iterm->get_source())
        return ftcl_eco_refuse("No driver...");
    if (!ftcl_eco_is_routing_modifiable(iterm))
        return ftcl_eco_refuse("Routing is read-only");

    l_eco_state.last_iterm = iterm;
    std::vector<CDB_ATOM_ITERM*> iterms;
    if (mode == "shared_tlp")
        iterms = VCM_UTIL::get_shared_tlp_iterms(iterm, ftcl_eco_get_routing());
    else if (mode == "shared_ll")
        iterms = VCM_UTIL::get_shared_lab_line_iterms(iterm, ftcl_eco_get_routing());
    iterms.push_back(iterm);
    for (CDB_ATOM_ITERM* member : iterms)
        FTCL_ECO_CONTEXT::get().reroute(member);
    return true;
}

bool ftcl_eco_vcm_remove_node(ATCL_ARGS& args)
{
    CDB_ATOM_NODE* node = ftcl_eco_modifiable_node_operand(ftcl_eco_arg(args, 1));
    if (!node)
        return false;
    // Ports and boxes are the design's interface and its partitions, which a snapshot cannot be without.
    if (!node->needs_site())
        return ftcl_eco_refuse("Node %s is a port or a partition", ftcl_eco_arg(args, 1));
    FTCL_ECO_CONTEXT::get().delete_atom(node);
    return true;
}

bool ftcl_eco_vcm_remove_wirelut(ATCL_ARGS& args)
{
    const std::string& name = ftcl_eco_arg(args, 1);
    ftcl_debug_print("remove_wirelut(%s)", name);
    CDB_ATOM_NODE* wirelut = ftcl_eco_get_node_by_name(name);
    if (!wirelut) {
        ftcl_eco_post_error("Failed to find wirelut: \"%s\"", name);
        return ftcl_eco_refuse("Failed to find wirelut: {%s}", name);
    }
    if (!CUT_LCELL_UTIL::atom_is_wire_lut(wirelut)) {
        ftcl_eco_post_error("Node is not a wirelut: \"%s\"", name);
        return false;
    }
    CDB_ATOM_ITERM* input = CUT_LCELL_UTIL::get_wire_lut_input(wirelut);
    if (!input->get_source() || input->get_source()->get_my_node() == wirelut) {
        ftcl_eco_post_error("Failed to remove wirelut - no driver: \"%s\"", name);
        return ftcl_eco_refuse("Wirelut has no driver!");
    }
    if (!wirelut->is_modifiable())
        return ftcl_eco_refuse("Wirelut %s is read-only", name);

    FTCL_ECO_CONTEXT& context = FTCL_ECO_CONTEXT::get();
    CDB_ATOM_OTERM* driver = input->get_source(CDB_TRAVERSE::LOCAL);
    for (const CDB_ATOM_OTERM* output : wirelut->oterms()) {
        for (CDB_ATOM_ITERM* fanout : output->fanout(CDB_TRAVERSE::LOCAL)) {
            context.connect(fanout, driver, true, fanout->is_inverted() != input->is_inverted(), false);
            l_eco_state.last_iterm = fanout;
        }
    }
    context.disconnect(input, true);
    context.delete_atom(wirelut);
    return true;
}

template <class TERMINAL>
bool move_routing(const TERMINAL* from, const TERMINAL* to)
{
    if (!from || !to || !from->get_my_node()->is_modifiable() || !to->get_my_node()->is_modifiable())
        return false;
    FTCL_ECO_CONTEXT::get().vcm.move_port_map_and_routing(from, to);
    return true;
}

bool ftcl_eco_vcm_move_port_map_and_routing(ATCL_ARGS& args)
{
    const std::string& from = ftcl_eco_arg(args, 1);
    const std::string& to = ftcl_eco_arg(args, 2);
    ftcl_debug_print("move_port_map_and_routing( %s, %s )", from, to);
    const CDB_ATOM_ITERM* iterm = ftcl_eco_find_iterm(from, true);
    const CDB_ATOM_OTERM* oterm = ftcl_eco_get_oterm_by_name(from);
    if (!iterm && !oterm)
        return ftcl_eco_refuse("Could not find %s as an iterm or oterm", from);
    return move_routing<CDB_ATOM_ITERM>(iterm, ftcl_eco_find_iterm(to, true)) ||
           move_routing<CDB_ATOM_OTERM>(oterm, ftcl_eco_get_oterm_by_name(to));
}

const FTCL_ECO_SUBCOMMANDS l_subcommands{
    {"connect", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_connect},
    {"disconnect", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_disconnect},
    {"disconnect_tlp", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_disconnect},
    {"reconnect", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_reconnect},
    {"reroute", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_reroute},
    {"remove_node", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_remove_node},
    {"remove_wirelut", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_remove_wirelut},
    {"move_port_map_and_routing", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_move_port_map_and_routing},
};

} // namespace

CDB_ATOM_ITERM* ftcl_eco_get_port_iterm(CDB_ATOM_ITERM* bp_iterm)
{
    MSG_ASSERT(bp_iterm);
    const CDB_ATOM_NODE* bp_node = bp_iterm->get_my_node();
    MSG_ASSERT(bp_node->is_port());
    if (bp_node->is_output_port())
        return bp_node->is(ATOM_TYPE::PIN) ? output_buffer_input(bp_iterm) : bp_iterm;
    const CDB_ATOM_OTERM* bp_oterm = bp_node->get_output_term_by_type(OUTPUT_PORT::PORT_OUT);
    MSG_ASSERT(bp_oterm);
    return cdb_hier_get_equivalent_iterm(bp_oterm);
}

CDB_ATOM_OTERM* ftcl_eco_get_port_oterm(CDB_ATOM_OTERM* bp_oterm)
{
    MSG_ASSERT(bp_oterm);
    const CDB_ATOM_NODE* bp_node = bp_oterm->get_my_node();
    MSG_ASSERT(bp_node->is_port());
    if (bp_node->is(ATOM_TYPE::PIN))
        return bp_node->is_output_port() ? nullptr : input_buffer_output(bp_oterm);
    const CDB_ATOM_ITERM* bp_iterm = bp_node->get_input_term_by_type(INPUT_PORT::D);
    return bp_node->is_output_port() && bp_iterm ? cdb_hier_get_equivalent_oterm(bp_iterm) : nullptr;
}

void ftcl_eco_move_to_source(CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* source, bool remove_routing, bool invert)
{
    FTCL_ECO_CONTEXT::get().connect(iterm, source, remove_routing, iterm->is_inverted() != invert, iterm->is_global());
}
