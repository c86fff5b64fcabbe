#include "fitter/ftcl/edits/ftcl_eco_clk_pulse.h"
#include "fitter/ftcl/edits/ftcl_eco_names.h"
#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/reports/change_tables.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cut_lcell_util.h"
#include "platform/tcl/interpreter.h"

namespace {

template <ATOM_MODE MODE>
CDB_ATOM_NODE* create_register(CDB_ATOM_NETLIST* netlist, HDB_INSTANCE_NAME* name)
{
    CDB_ATOM_NODE* new_ff = FTCL_ECO_CONTEXT::get().vcm.create_atom(ATOM_TYPE::FF, OUTPUT_PORT::Q, name, netlist, MODE);
    new_ff->create_input_term(INPUT_PORT::D)->set_gnd();
    return new_ff;
}

struct NODE_KIND {
    std::string_view word;
    CDB_ATOM_NODE* (*create)(CDB_ATOM_NETLIST* netlist, HDB_INSTANCE_NAME* name);
    /// Of generated names. A kind without one needs a name from the user.
    std::string_view base = {};
    bool follows_reference = false;
};

constexpr NODE_KIND NODE_KINDS[] = {
    {"lut", CUT_LCELL_UTIL::create_gnd_lcell_atom},
    {"ff", create_register<ATOM_MODE::ALE_FF>},
    {"tessel_ff", create_register<ATOM_MODE::DEV_PHYS_IMPL_HIPI>},
    {"hipi", create_register<ATOM_MODE::DEV_PHYS_IMPL_HIPI>},
    {"vcc", CUT_LCELL_UTIL::create_vcc_lcell_atom, {}, true},
    {"gnd", CUT_LCELL_UTIL::create_gnd_lcell_atom, {}, true},
    {"wirelut", CUT_LCELL_UTIL::create_wire_lcell_atom, "eco_wirelut"},
    {"inverter_lut", CUT_LCELL_UTIL::create_inverter_lcell_atom, "eco_inverter_lut"},
};

bool is_taken(const std::string& name)
{
    const HDB_INSTANCE_NAME* iname = ftcl_eco_find_instance_name(name);
    if (!iname || !ftcl_eco_lookup_node(iname))
        return false;
    ftcl_eco_post_error("ECO: Node name %s already exists in the netlist.", name);
    return true;
}

bool can_create_in(const CDB_ATOM_NETLIST* netlist, const std::string& name)
{
    if (!netlist)
        ftcl_eco_post_error("ECO: Unable to create name \"%s\" under any name hierarchy.", name);
    else if (!netlist->is_modifiable())
        ftcl_eco_post_error("ECO: Node \"%s\" cannot be created inside a read-only partition.", name);
    return netlist && netlist->is_modifiable();
}

bool add_cell(const NODE_KIND& kind, std::string name, CDB_ATOM_NETLIST* netlist, const std::string& reference_name)
{
    if (kind.base.empty() && ftcl_eco_split_hier_name(name).second.empty())
        return ftcl_eco_refuse("A node of kind %s needs a name", kind.word);
    if (const CDB_ATOM_NODE* reference = kind.follows_reference ? ftcl_eco_get_node_by_name(reference_name) : nullptr)
        netlist = reference->get_parent_netlist();
    if (!can_create_in(netlist, name))
        return false;
    HDB_INSTANCE_NAME* iname = ftcl_eco_make_unique_name(name, kind.base, *netlist);
    // In the reference's partition the name is another one than was checked.
    if (is_taken(iname->get_short_hpath()))
        return false;
    FTCL_ECO_CONTEXT::get().vcm.insert_atom(kind.create(netlist, iname));
    return true;
}

bool duplicate(std::string name, const std::string& reference_name)
{
    const CDB_ATOM_NODE* node = ftcl_eco_get_node_by_name(reference_name);
    if (!node)
        return ftcl_eco_refuse("Failed to find ref_node: %s", reference_name);
    if (!node->is_modifiable())
        return ftcl_eco_refuse("Node %s is read-only", node->get_string_hpath());
    if (!node->needs_site())
        return ftcl_eco_refuse("Node %s is a port or a partition", node->get_string_hpath());

    FTCL_ECO_CONTEXT& context = FTCL_ECO_CONTEXT::get();
    HDB_INSTANCE_NAME* iname = ftcl_eco_make_unique_name(name, "eco_duplicate", *node->get_parent_netlist());
    const CDB_ATOM_NODE* new_node = context.vcm.duplicate_atom(node, iname, node->get_mode());
    ftcl_eco_report_record_change(ftcl_eco_report_make_node_change_table("Create", name,
                                                                         new_node->is_ff() ? "FF" : "LUT",
                                                                         context.get_checkpoint_number()),
                                  atcl_is_ipc_sh_mode());
    return true;
}

bool ftcl_eco_vcm_add_node(ATCL_ARGS& args)
{
    const std::string& name = ftcl_eco_arg(args, 1);
    const std::string& word = ftcl_eco_arg(args, 2);
    const std::string& reference_name = ftcl_eco_arg(args, 3);
    if (word.empty()) {
        std::string kinds;
        for (const NODE_KIND& kind : NODE_KINDS)
            kinds += std::string(kind.word) + ", ";
        return ftcl_eco_refuse("The kind of node is missing: %sclk_pulse, duplicate or the name of a node to copy",
                               kinds);
    }
    if (is_taken(name))
        return false;
    CDB_ATOM_NETLIST* netlist = ftcl_eco_get_netlist_for_name(name);
    if (!netlist)
        return can_create_in(netlist, name);

    if (const auto* kind = std::ranges::find(NODE_KINDS, word, &NODE_KIND::word); kind != std::end(NODE_KINDS))
        return add_cell(*kind, name, netlist, reference_name);
    if (!can_create_in(netlist, name))
        return false;
    if (word == "clk_pulse") {
        CDB_ATOM_NETLIST* top = FTCL_ECO_CONTEXT::get().env.get_atom_netlist();
        return can_create_in(top, name) && ftcl_eco_create_clk_pulse(*top, name);
    }
    if (word != "duplicate")
        return duplicate(name, word);
    ftcl_debug_print("add_node( %s, duplicate, %s )", name, reference_name);
    return duplicate(name, reference_name);
}

const FTCL_ECO_SUBCOMMANDS l_subcommands{{"add_node", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_add_node}};

} // namespace
