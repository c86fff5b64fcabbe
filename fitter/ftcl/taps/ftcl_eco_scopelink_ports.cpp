#include "fitter/ftcl/taps/ftcl_eco_scopelink_ports.h"

#include "fitter/ftcl/frame/debug_print.h"
#include "platform/core/md5.h"
#include "platform/netlist/cdb_atom_blackbox.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/hdb_if_json.h"

namespace {

bool can_climb(const CDB_ATOM_NETLIST* from, const CDB_ATOM_NETLIST* to)
{
    while (from != to) {
        const CDB_ATOM_NODE* box = from->get_parent_blackbox();
        if (!box || !box->is_modifiable() || !from->is_modifiable())
            return false;
        from = box->get_parent_netlist();
    }
    return true;
}

HDB_INSTANCE_NAME* create_name(HDB_INSTANCE_NAME* parent, const std::string& port_name)
{
    HDB_INSTANCE_NAME* name = parent->intern(port_name);
    name->set_flag(HDB_INSTANCE_NAME_FLAG::FITTER_CREATED);
    return name;
}

CDB_ATOM_NODE* ftcl_eco_slk_get_or_create_port_atom(CDB_ATOM_NETLIST& netlist, const std::string& port_name)
{
    if (CDB_ATOM_NODE* port = netlist.find_port(port_name))
        return port;
    CDB_ATOM_NODE* port =
        netlist.create_node(ATOM_TYPE::BOUNDARY_PORT, create_name(netlist.get_namespace().get_root(), port_name));
    port->create_input_term(INPUT_PORT::D);
    port->create_output_term(OUTPUT_PORT::PORT_OUT);
    port->set_bit(ATOM_BIT::OUTPUT_PORT);
    return port;
}

void ftcl_eco_slk_add_interface_port(const HDB_INSTANCE_NAME* iname, const std::string& port_name)
{
    ftcl_debug_print("Adding Post-Fit Scopelink boundary port: %s to INTERFACES JSON @ iname: %s", port_name,
                     iname->get_short_hpath());
    HDB_IF_JSON(iname).add_type("dravik:instrumentation:endpoint_monitor_post_fit:1.0",
                                {port_name, "endpoint_monitor_post_fit", port_name});
}

} // namespace

CDB_ATOM_OTERM* ftcl_eco_slk_create_boundary_port_chain(std::string_view source_name, CDB_ATOM_OTERM* oterm,
                                                        const CDB_ATOM_NETLIST* netlist, bool verbose)
{
    if (!can_climb(oterm->get_my_node()->get_parent_netlist(), netlist))
        return nullptr;

    const std::string port_name =
        "VORMLIN_CREATED_PORT_FOR_POSTFIT_TAP~" + QTL_MD5::of(oterm->get_string_hpath()) + "_bp";
    while (oterm->get_my_node()->get_parent_netlist() != netlist) {
        CDB_ATOM_NETLIST& level = *oterm->get_my_node()->get_parent_netlist();
        CDB_ATOM_NODE* port = ftcl_eco_slk_get_or_create_port_atom(level, port_name);
        ftcl_eco_slk_add_interface_port(level.get_namespace().get_root(), port_name);
        if (verbose)
            ftcl_debug_print("Created port %s (%d) for target %s", port->get_string_hpath(), port->get_id(),
                             source_name);

        // The name stands for the source's path, which a recompile may have given to another cell.
        CDB_ATOM_ITERM* input = port->create_input_term(INPUT_PORT::D);
        if (input->get_source(CDB_TRAVERSE::LOCAL) != oterm)
            oterm->insert_fanout(input);

        const CDB_ATOM_NODE* box = level.get_parent_blackbox();
        oterm = box->as_box()->add_output(port_name, create_name(box->get_instance_name()->get_parent(), port_name));
    }
    return oterm;
}
