#include "platform/netlist/cdb_atom_definition.h"
#include "platform/project/checker/checked_design.h"

#include <unordered_set>

namespace {

template <typename DEFINITION, typename TERMINAL>
bool is_defined(const DEFINITION* port, const TERMINAL* terminal)
{
    return terminal->get_my_node()->is_box() || (port && terminal->get_literal_index() < port->width);
}

void check_fanout(CHECKED_DESIGN& design, const CDB_ATOM_OTERM* oterm,
                  std::unordered_set<const CDB_ATOM_ITERM*>& listed)
{
    const CDB_ATOM_NODE* atom = oterm->get_my_node();
    size_t count = 0;
    for (const CDB_ATOM_ITERM* sink = oterm->get_first_fanout(CDB_TRAVERSE::LOCAL); sink;
         sink = sink->get_next_fanout(), ++count) {
        if (!listed.insert(sink).second)
            return design.report("{} is listed as a fanout twice", sink);
        if (sink->get_source(CDB_TRAVERSE::LOCAL) != oterm)
            design.report("{} lists {} as a fanout, but does not drive it", oterm, sink);
        if (!sink->get_my_node()->is_live() || sink->get_my_node()->get_parent_netlist() != atom->get_parent_netlist())
            design.report("{} drives {}, which is not in its netlist", oterm, sink);
    }
    if (count != oterm->get_number_of_local_fanouts())
        design.report("{} counts {} fanouts, but lists {}", oterm, oterm->get_number_of_local_fanouts(), count);
    if (count > 0 &&
        !is_defined(CDB_ATOM_DEFINITION::of(atom->get_type()).find_output_port(oterm->get_port_type()), oterm))
        design.report("{} is an output that its kind of atom does not have", oterm);
}

void check_input(CHECKED_DESIGN& design, const CDB_ATOM_ITERM* iterm, bool is_listed)
{
    const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::LOCAL);
    if (!source)
        return;
    if (!is_listed)
        design.report("{} is missing from the fanout of {}, or that atom from the design", iterm, source);
    const CDB_ATOM_DEFINITION& kind = CDB_ATOM_DEFINITION::of(iterm->get_my_node()->get_type());
    if (!is_defined(kind.find_input_port(iterm->get_port_type()), iterm))
        design.report("{} is an input that its kind of atom does not have", iterm);
}

} // namespace

void checker_check_netlist(CHECKED_DESIGN& design)
{
    const std::vector<CDB_ATOM_NODE*> atoms = design.get_top().nodes(CDB_TRAVERSE::HIERARCHICAL);
    std::unordered_set<const CDB_ATOM_ITERM*> listed;
    for (const CDB_ATOM_NODE* atom : atoms) {
        if (design.get_top().get_atom_by_id(atom->get_id()) != atom)
            design.report("{} is not the atom that its id {} finds", atom, format_as(atom->get_id()));
        for (const CDB_ATOM_OTERM* oterm : atom->oterms())
            check_fanout(design, oterm, listed);
    }
    for (const CDB_ATOM_NODE* atom : atoms)
        for (const CDB_ATOM_ITERM* iterm : atom->iterms())
            check_input(design, iterm, listed.contains(iterm));
}
