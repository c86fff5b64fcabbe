#include "fitter/ftcl/edits/ftcl_eco_operands.h"

#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/routing/cdb_chip_db_entry.h"

CDB_ATOM_NODE* ftcl_eco_node_operand(const std::string& name)
{
    CDB_ATOM_NODE* node = ftcl_eco_get_node_by_name(name);
    if (!node)
        ftcl_eco_note_refusal("Failed to find node: " + name);
    return node;
}

CDB_ATOM_NODE* ftcl_eco_modifiable_node_operand(const std::string& name)
{
    CDB_ATOM_NODE* node = ftcl_eco_node_operand(name);
    if (!node || node->is_modifiable())
        return node;
    ftcl_eco_note_refusal(stl_sprintf("Node %s is read-only", name));
    return nullptr;
}

CDB_ATOM_ITERM* ftcl_eco_iterm_operand(const std::string& name)
{
    CDB_ATOM_ITERM* iterm = ftcl_eco_find_iterm(name, false);
    if (!iterm)
        ftcl_eco_note_refusal("Failed to find iterm: " + name);
    return iterm;
}

bool ftcl_eco_is_routing_modifiable(const CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_NETLIST* outermost = iterm->get_my_node()->get_parent_netlist();
    int height = 0;
    int greatest_height = 0;
    while (const CDB_ATOM_OTERM* driver = iterm->get_source(CDB_TRAVERSE::LOCAL)) {
        iterm = cdb_hier_get_equivalent_iterm(driver);
        if (!iterm)
            break;
        height += iterm->get_my_node()->is_box() ? 1 : -1;
        if (height > greatest_height) {
            greatest_height = height;
            outermost = iterm->get_my_node()->get_parent_netlist();
        }
    }
    return outermost->is_modifiable();
}

CDB_RE_ROUTING& ftcl_eco_get_routing()
{
    return FTCL_ECO_CONTEXT::get().env.get_chip_db_entry()->get_routing();
}
