// The connection primitives.

#include "fitter/ftcl/basic/ftcl_eco_basic.h"

#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/placement/ftcl_eco_place_checks.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/internal_error.h"
#include "platform/core/text.h"
#include "platform/engines/placer/global_clocks.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/placement/place_db.h"
#include "platform/tcl/interpreter.h"

#include <algorithm>

namespace {

using enum INPUT_PORT;

constexpr INPUT_PORT SHARED_BY_ALL_MEMORIES[] = {
    CLK,
    LUTRAM_WRITE_CLOCK,
    ASYNC_CLEAR_0,
    ASYNC_CLEAR_1,
    LUTRAM_WRITE_ENABLE,
    RAM_WRITE_ADDRESS,
    LUTRAM_BYTE_ENABLE,
    RAM_CLOCK_ENABLE_0,
    RAM_ADDRESS_STALL,
    RAM_SYNC_CLEAR,
    RAM_SHARED_CONTROL_0,
    RAM_SHARED_CONTROL_1,
    RAM_SHARED_CONTROL_2,
};

constexpr INPUT_PORT SHARED_BY_BLOCK_RAMS[] = {
    RAM_READ_ADDRESS, RAM_READ_ENABLE, RAM_CLOCK_1,         RAM_CLOCK_ENABLE_1,
    RAM_ECC_BYPASS,   RAM_ECC_PARITY,  RAM_BLOCK_CONTROL_0, RAM_BLOCK_CONTROL_1,
};

/// An input as the user named it.
struct DESTINATION {
    const std::string& node;
    const std::string& port;
    CDB_ATOM_ITERM* iterm = FTCL_ECO_BASIC::find_iterm(node, port);

    CDB_ATOM_NODE* atom() const { return iterm->get_my_node(); }
    std::string text() const { return node + ":" + port; }
};

bool refuse(MSG_POST message)
{
    ftcl_eco_post_msg(std::move(message));
    return false;
}

void record_connection(const char* action, const std::string& source, const std::string& node,
                       const CDB_ATOM_ITERM* iterm, const char* reason = "ECO")
{
    const std::string port = stl_sprintf("%s[%d]", iterm->get_wysiwyg_port_name(), iterm->get_literal_index());
    ftcl_eco_record(ftcl_eco_report_make_connection_change_table(action, source, node, port, reason, ftcl_eco_depth()));
}

std::string name_of_tie(const CDB_ATOM_ITERM* iterm)
{
    return iterm->is_vcc() ? "Internal VCC" : "Internal GND";
}

/// A fabric register stands on the route that it drives, and cannot stay without it.
void remove_dead_fabric_registers(const CDB_ATOM_OTERM* source)
{
    while (source && CUT_ATOM_UTIL::is_hipi_marked_reg(source->get_my_node()) && !source->has_fanout()) {
        CDB_ATOM_NODE* dead = source->get_my_node();
        ftcl_debug_print("Removing iterm src that's driven by hipi (%s)", dead->get_string_hpath());
        source = dead->get_source_of(D);
        FTCL_ECO_CONTEXT::get().delete_atom(dead);
    }
}

/// A null source disconnects.
void set_iterm_source(CDB_ATOM_OTERM* source, CDB_ATOM_ITERM* iterm, bool global = false)
{
    const CDB_ATOM_OTERM* old_source = iterm->get_source();
    if (source)
        FTCL_ECO_CONTEXT::get().connect(iterm, source, true, false, global);
    else
        FTCL_ECO_CONTEXT::get().disconnect(iterm, true);
    remove_dead_fabric_registers(old_source);
}

bool is_memory(const CDB_ATOM_NODE* node)
{
    return node->is_ram() || node->is_lutram();
}

/// The same input of the other slices in the block, if the block has only one pin for them all.
std::vector<CDB_ATOM_ITERM*> find_ram_siblings(const CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_NODE* ram = iterm->get_my_node();
    const INPUT_PORT port = iterm->get_port_type();
    const bool is_shared = std::ranges::count(SHARED_BY_ALL_MEMORIES, port) != 0 ||
                           (ram->is_ram() && std::ranges::count(SHARED_BY_BLOCK_RAMS, port) != 0);
    if (!is_memory(ram) || !is_shared || !ram->is_placed())
        return {};

    std::vector<CDB_ATOM_ITERM*> siblings;
    const PLACE_DB& place_db = *PLACE_DB::get();
    for (const CDB_ATOM_NODE* atom : place_db.get_atoms_at(*place_db.get_xy_from_gid(ram->get_location_index()))) {
        CDB_ATOM_ITERM* sibling = atom->get_input_term_by_type(port, iterm->get_literal_index());
        if (sibling && atom != ram && is_memory(atom) && atom->get_parent_netlist() == ram->get_parent_netlist())
            siblings.push_back(sibling);
    }
    return siblings;
}

/// Carries the edit that was just made to `iterm` over to its siblings. `source_name` is the source that it gained or
/// lost.
void update_ram_siblings(const CDB_ATOM_ITERM* iterm, const std::string& source_name)
{
    CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::LOCAL);
    for (CDB_ATOM_ITERM* sibling : find_ram_siblings(iterm)) {
        const std::string node = sibling->get_my_node()->get_string_hpath();
        set_iterm_source(source, sibling, iterm->is_global());
        record_connection(source ? "Create" : "Remove", source_name, node, sibling, FTCL_ECO_AUTO_RAM_REASON);
        if (iterm->is_vcc_or_gnd()) {
            sibling->copy_connection_from(*iterm);
            record_connection("Create", name_of_tie(sibling), node, sibling, FTCL_ECO_AUTO_RAM_REASON);
        }
    }
}

bool has_global_sink(const CDB_ATOM_OTERM* oterm)
{
    for (const CDB_ATOM_ITERM* sink = oterm->get_first_fanout(CDB_TRAVERSE::LOCAL); sink;
         sink = sink->get_next_fanout()) {
        const CDB_ATOM_OTERM* beyond = cdb_hier_get_equivalent_oterm(sink);
        if (sink->is_global() || (beyond && has_global_sink(beyond)))
            return true;
    }
    return false;
}

/// Tells the user when a fixed link stands in the way of changing the input's present connection.
bool check_not_dedicated(const std::string& source_name, const DESTINATION& to)
{
    const CDB_ATOM_OTERM* source = to.iterm->get_source();
    const bool is_sink_free =
        FTCL_ECO_BASIC::is_unplaced_cell(to.atom()) || FTCL_ECO_BASIC::iterm_connection_modifiable(to.iterm);
    if (is_sink_free && (!source || FTCL_ECO_BASIC::is_unplaced_cell(source->get_my_node()) ||
                         FTCL_ECO_BASIC::oterm_connection_modifiable(source)))
        return true;
    ftcl_debug_print("Cannot make connection modifications when the port uses a dedicated connection");
    return refuse(ftcl_msg_eco_cannot_reroute_dedicated_connection(source_name, to.text()));
}

bool is_fed_inside_io_cell(const CDB_ATOM_NODE* node)
{
    return node->is_io_pad() || node->is_io_ibuf();
}

bool check_connectable(const std::string& source_name, const CDB_ATOM_NODE* driver, const DESTINATION& to)
{
    if (driver->get_parent_netlist() != to.atom()->get_parent_netlist()) {
        ftcl_debug_print("Cannot modify atoms that are in different partitions.");
        return refuse(ftcl_msg_eco_atom_not_in_same_netlist(driver->get_string_hpath(), to.node));
    }
    // Legalization cannot be relied on for these: it may not route yet, and the pad of an output has no pin at all.
    if (driver->is_io_pad() || driver->is_io_obuf() || is_fed_inside_io_cell(to.atom()))
        return refuse(ftcl_msg_eco_cannot_reroute_dedicated_connection(source_name, to.text()));
    if (to.atom()->is_lutram() && to.iterm->is_used_as(PORTADATAIN) &&
        FTCL_ECO_CONTEXT::get().env.get_base_family_code() == FAMILY::KR) {
        ftcl_debug_print("Unable to disconnect portadatain port on P10 LUTRAM becasue it needs to connect to a "
                         "dedicated HiPI register.");
        return refuse(ftcl_msg_eco_cannot_reroute_dedicated_connection(source_name, to.text()));
    }
    return FTCL_ECO_BASIC::check_modifiable(to.atom());
}

bool check_disconnectable(const std::string& source_name, const CDB_ATOM_OTERM* oterm, const DESTINATION& to)
{
    if (oterm != to.iterm->get_source() && oterm != to.iterm->get_source(CDB_TRAVERSE::LOCAL)) {
        ftcl_debug_print("iterm %s:%s does not connect to oterm %s", to.node, to.port, source_name);
        return refuse(ftcl_msg_eco_route_does_not_exist(source_name, to.text()));
    }
    if (CUT_ATOM_UTIL::is_hipi_marked_reg(to.atom()) || CUT_ATOM_UTIL::is_hipi_marked_reg(oterm->get_my_node())) {
        ftcl_debug_print("Not supported to disconnect if path has HiPi.");
        return refuse(ftcl_msg_eco_do_not_support_hipi());
    }
    if (!check_not_dedicated(source_name, to))
        return false;
    if (to.atom()->is_ff() && to.atom()->is_placed() && to.iterm->is_used_as(CLK))
        return refuse(ftcl_msg_eco_disconnect_clk(to.node));
    return FTCL_ECO_BASIC::check_modifiable(to.atom());
}

/// Whether the input can make that level by itself. Every input that routing reaches has an inverter.
bool can_tie_directly(bool vcc, const CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_NODE* node = iterm->get_my_node();
    if (ftcl_eco_is_lcell_or_supported_ff(node))
        return false;
    const CDB_INPUT_DEFINITION* input = iterm->get_definition();
    const bool floats_to_level = CUT_ATOM_UTIL::floats_high(iterm) == vcc;
    const bool has_inverter = !input || !input->is_dedicated;
    ftcl_debug_print(vcc ? "VCC - float to high (%d), has programmable invert(%d)"
                         : "GND - float to low (%d), has programmable invert(%d)",
                     floats_to_level, has_inverter);
    return floats_to_level || has_inverter;
}

bool tie_directly(bool vcc, const DESTINATION& to)
{
    set_iterm_source(nullptr, to.iterm);
    to.iterm->disconnect_from_source(vcc ? CONNECT_STATE::VCC : CONNECT_STATE::GND);
    update_ram_siblings(to.iterm, "");
    record_connection("Create", name_of_tie(to.iterm), to.node, to.iterm);
    return FTCL_ECO_BASIC::legalize();
}

void record_inserted_node(const CDB_ATOM_NODE* created)
{
    MSG_ASSERT(created);
    const std::string name = created->get_string_hpath();
    const XY tile = *PLACE_DB::get()->get_xy_from_gid(created->get_location_index());
    ftcl_eco_record(
        ftcl_eco_report_make_placement_change_table(name, stl_sprintf("X%d_Y%d", tile.x, tile.y), ftcl_eco_depth()));
    ftcl_eco_record(ftcl_eco_report_make_node_change_table("Create", name, "LUT", ftcl_eco_depth()));
}

/// Each partition has at most one constant LUT for each level, made by its first tie-off.
bool connect_constant_node(const std::string& level, const DESTINATION& to)
{
    const std::string root = to.atom()->get_parent_netlist()->get_namespace().get_root()->get_short_hpath();
    const std::string name = (root.empty() ? "" : root + HDB_INSTANCE_NAME::SEPARATOR) + level + "~ECO_INSERTED";
    if (ftcl_eco_get_node_by_name(name))
        return FTCL_ECO_BASIC::connect(name, to.node, to.port);

    Tcl_Interp* interp = atcl_get_interpreter();
    if (!ftcl_eco_eval_int(interp, {"eco", "add_node", name, gen_tolower(level), to.node}))
        return ftcl_eco_refuse("VCC/GND node creation failed");
    if (!FTCL_ECO_BASIC::connect(name, to.node, to.port))
        return ftcl_eco_refuse("connect failed after node creation");
    if (!ftcl_eco_eval_int(interp, {"eco", "place_node", name}))
        return ftcl_eco_refuse("VCC/GND node placement failed");
    record_inserted_node(ftcl_eco_get_node_by_name(name));
    return true;
}

} // namespace

void ftcl_eco_record(FTCL_ECO_REPORT_ROW change)
{
    ftcl_eco_report_record_change(std::move(change), atcl_is_ipc_sh_mode());
}

int ftcl_eco_depth()
{
    return FTCL_ECO_CONTEXT::get().get_checkpoint_number();
}

bool FTCL_ECO_BASIC::legalize()
{
    const VCM_IMPLEMENT_STATUS status = FTCL_ECO_CONTEXT::get().legalize();
    return status == VCM_IMPLEMENT_STATUS::OK || status == VCM_IMPLEMENT_STATUS::INCOMPLETE_PLACEMENT ||
           ftcl_eco_refuse("Legalization failed");
}

bool FTCL_ECO_BASIC::connect(const std::string& source, const std::string& node, const std::string& port)
{
    ftcl_debug_print("ECO: connect - %s, %s:%s", source, node, port);
    const DESTINATION to{node, port};
    CDB_ATOM_OTERM* oterm = find_oterm(source);
    if (!to.iterm || !oterm || !check_connectable(source, oterm->get_my_node(), to))
        return false;

    const bool waits_for_placement = is_unplaced_cell(oterm->get_my_node()) || is_unplaced_cell(to.atom());
    set_iterm_source(oterm, to.iterm, place_may_use_clock_network(to.iterm) && has_global_sink(oterm));
    update_ram_siblings(to.iterm, source);
    record_connection("Create", source, node, to.iterm);
    if (waits_for_placement || legalize())
        return true;
    check_not_dedicated(source, to);
    return false;
}

bool FTCL_ECO_BASIC::tie_off(bool vcc, const std::string& node, const std::string& port)
{
    const std::string level = vcc ? "VCC" : "GND";
    ftcl_debug_print("ECO: connect - tieoff to %s, %s:%s", level, node, port);
    const DESTINATION to{node, port};
    if (!to.iterm || !check_modifiable(to.atom()))
        return false;
    if (is_fed_inside_io_cell(to.atom()))
        return refuse(ftcl_msg_eco_cannot_reroute_dedicated_connection(level, to.text()));
    if (can_tie_directly(vcc, to.iterm))
        return tie_directly(vcc, to);
    return (connect_constant_node(level, to) && legalize()) || refuse(ftcl_msg_eco_cannot_tie_to_gnd_vcc(level));
}

bool FTCL_ECO_BASIC::disconnect(const std::string& source, const std::string& node, const std::string& port)
{
    ftcl_debug_print("ECO: disconnect - %s, %s:%s", source, node, port);
    const DESTINATION to{node, port};
    if (!to.iterm)
        return false;
    if (const std::string level = gen_tolower(source);
        (level == "vcc" || level == "gnd") && to.iterm->is_vcc_or_gnd()) {
        ftcl_debug_print("iterm %s:%s is a constant", node, port);
        return true;
    }
    const CDB_ATOM_OTERM* oterm = find_oterm(source);
    if (!oterm || !check_disconnectable(source, oterm, to))
        return false;

    set_iterm_source(nullptr, to.iterm);
    update_ram_siblings(to.iterm, source);
    if (to.atom()->is_io_obuf())
        to.iterm->set_vcc();
    record_connection("Remove", source, node, to.iterm);
    return legalize();
}
