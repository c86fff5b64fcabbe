// The commands of ::vormlin::eco that create, place and remove nodes. They record their change rows themselves.

#include "fitter/ftcl/basic/ftcl_eco_basic.h"
#include "fitter/ftcl/commands/ftcl_eco_front_end.h"
#include "fitter/ftcl/eco/ftcl_eco_tcl.h"
#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/frame/commands.h"
#include "fitter/ftcl/placement/ftcl_eco_locations.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/text.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace {

/// Runs the subcommands of one command. Outside batch mode a refused subcommand is no Tcl error, so whether it
/// succeeded and what code it gave are two things.
class STEPS {
public:
    explicit STEPS(const ATCL_ARGS& args) : m_args(args) {}

    bool run(const std::vector<std::string>& words)
    {
        m_code = eval_words(m_args.interp(), words);
        return m_code == TCL_OK && atcl_get_int_result(m_args.interp()) == 1;
    }

    /// The last subcommand's code, with its answer of 1 or 0 left as the result.
    int last_code() const { return ftcl_eco_suppressible(m_code); }
    int answer() const { return ftcl_eco_without_result(m_args, ftcl_eco_suppressible(m_code)); }

private:
    const ATCL_ARGS& m_args;
    int m_code = TCL_OK;
};

void record_node(const char* action, const std::string& name, const std::string& type)
{
    ftcl_eco_record(ftcl_eco_report_make_node_change_table(action, name, type, ftcl_eco_depth()));
}

void record_placement(const CDB_ATOM_NODE* node)
{
    ftcl_eco_record(ftcl_eco_report_make_placement_change_table(
        node->get_string_hpath(), ftcl_eco_get_node_location_name(node), ftcl_eco_depth()));
}

bool insert_wirelut(const ATCL_ARGS& args, STEPS& steps)
{
    // Without -name the name is generated, so the node is found by the id that it is about to get.
    const ATOM_ID id = CDB_ATOM_NODE::get_next_id();
    if (!steps.run({"eco", "add_node", args.get_one_arg_option("name"), "wirelut"}))
        return false;
    const CDB_ATOM_NODE* wirelut = FITCC_ENV::get_env()->get_atom_netlist()->get_atom_by_id(id);
    const std::string name = wirelut->get_string_hpath();

    if (!steps.run({"eco", "__legacy_make_connection", args.get_one_arg_option("from"), name, "DATAA"}) ||
        !steps.run(
            {"eco", "__legacy_make_connection", name, args.get_one_arg_option("to"), args.get_one_arg_option("port")}))
        return false;
    if (const std::string& location = args.get_one_arg_option("location"); !location.empty()) {
        if (!steps.run({"eco", "place_node", name, location, "0", "0", ""}))
            return false;
        record_placement(wirelut);
    }
    record_node("Create", name, "Wire LUT");
    return true;
}

/// The LUT or LAB register of that name; null, with a message, for anything else.
CDB_ATOM_NODE* find_removable_node(const std::string& name)
{
    CDB_ATOM_NODE* node = FTCL_ECO_BASIC::find_atom(name);
    if (!node || node->is_lcell() || node->is_logic_module() || node->get_mode() == ATOM_MODE::ALE_FF)
        return node;
    ftcl_eco_post_msg(ftcl_msg_eco_cannot_remove_type(name));
    return nullptr;
}

/// A refused edit has posted why and changed nothing. As every edit, it is a Tcl error only in batch mode, where it
/// ends the script unless errors are suppressed, so that a session's script goes on with the edits before it.
int refused(const ATCL_ARGS& args, std::string_view answer = {})
{
    atcl_set_result(args.interp(), answer);
    return ftcl_eco_suppressible(l_eco_state.batch ? TCL_ERROR : TCL_OK);
}

bool has_lost_its_route(const CDB_ATOM_NODE* node)
{
    return node->is_route_register() && node->is_placed() &&
           (!node->get_source_of(INPUT_PORT::D) || !node->has_fanout());
}

/// A fabric register goes with the route that it stood on, and that may strand the next one along the route.
void delete_stranded_fabric_registers()
{
    VCM& vcm = FTCL_ECO_CONTEXT::get().vcm;
    for (bool has_deleted = true; std::exchange(has_deleted, false);) {
        for (CDB_ATOM_NODE* node : vcm.get_pending_atoms()) {
            if (has_lost_its_route(node)) {
                vcm.delete_atom(node);
                has_deleted = true;
            }
        }
    }
}

} // namespace

int create_new_node(ATCL_ARGS& args)
{
    const std::string& name = args.get_one_arg_option("name");
    const std::string& type = args.get_one_arg_option("type");
    STEPS steps(args);
    if (steps.run({"eco", "add_node", name, type}))
        record_node("Create", name, gen_toupper(type));
    return steps.answer();
}

int place_node(ATCL_ARGS& args)
{
    const std::string& name = args.get_one_arg_option("name");
    STEPS steps(args);
    if (steps.run({"eco", "place_node", name, args.get_one_arg_option("location"),
                   ftcl_eco_flag_word(args, "timing_driven"), ftcl_eco_flag_word(args, "force"),
                   args.get_one_arg_option("sample")}))
        record_placement(ftcl_eco_get_node_by_name(name));
    return steps.answer();
}

int create_wirelut(ATCL_ARGS& args)
{
    ftcl_debug_print("ECO: create_wirelut node(%s), oterm(%s), to(%s), port(%s), loc(%s)",
                     args.get_one_arg_option("name"), args.get_one_arg_option("from"), args.get_one_arg_option("to"),
                     args.get_one_arg_option("port"), args.get_one_arg_option("location"));
    if (!ftcl_eco_require_design())
        return TCL_ERROR;
    FTCL_ECO_ROLLBACK rollback;
    STEPS steps(args);
    if (insert_wirelut(args, steps))
        rollback.dismiss();
    else
        ftcl_eco_post_error("ECO: create_wirelut command failed.");
    return steps.answer();
}

int remove_node(ATCL_ARGS& args)
{
    const std::string& name = args.get_one_arg_option("name");
    if (!ftcl_eco_require_design())
        return TCL_ERROR;
    const CDB_ATOM_NODE* node = find_removable_node(name);
    if (!node || !FTCL_ECO_BASIC::check_modifiable(node))
        return refused(args);

    FTCL_ECO_ROLLBACK rollback;
    const std::string type = node->is_ff() ? "FF" : "LUT";
    if (!STEPS(args).run({"eco", "remove_node", name})) {
        ftcl_eco_post_error("ECO: Cannot remove node %s", name);
        return refused(args);
    }
    delete_stranded_fabric_registers();
    if (!FTCL_ECO_BASIC::legalize()) {
        ftcl_eco_post_error("ECO: The design cannot be legalized without node %s", name);
        return refused(args);
    }
    record_node("Remove", name, type);
    rollback.dismiss();
    return args.ok();
}

int unplace_node(ATCL_ARGS& args)
{
    const std::string& name = args.get_one_arg_option("name");
    ftcl_debug_print("ECO: unplace_node \"%s\"", name);
    if (!ftcl_eco_require_design())
        return TCL_ERROR;
    const CDB_ATOM_NODE* node = find_removable_node(name);
    if (!node)
        return refused(args, "0");
    if (!node->is_placed()) {
        ftcl_eco_post_msg(ftcl_msg_eco_node_not_placed(name));
        return refused(args, "0");
    }
    const std::string location = ftcl_eco_get_node_location_name(node);
    STEPS steps(args);
    if (steps.run({"eco", "unplace_node", name}))
        ftcl_eco_record(
            ftcl_eco_report_make_placement_change_table(name, "Unplaced from " + location, ftcl_eco_depth()));
    return steps.last_code();
}
