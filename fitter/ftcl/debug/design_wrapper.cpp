#include "fitter/ftcl/debug/design_wrapper.h"

#include "platform/routing/cdb_chip_db_entry.h"

namespace {

template <typename TERMINAL>
const TERMINAL* find_terminal(const std::vector<CDB_ATOM_NODE*>& atoms,
                              std::span<TERMINAL* const> (CDB_ATOM_NODE::*terminals)() const, std::string_view port,
                              std::optional<int> index)
{
    for (const CDB_ATOM_NODE* atom : atoms)
        for (const TERMINAL* terminal : (atom->*terminals)())
            if (terminal->get_wysiwyg_port_name() == port && (!index || terminal->get_literal_index() == *index))
                return terminal;
    return nullptr;
}

} // namespace

const CDB_ATOM_ITERM* FTCL_DESIGN_WRAPPER::find_iterm(std::string_view path, std::string_view port,
                                                      std::optional<int> index) const
{
    return find_terminal(find_atoms(path), &CDB_ATOM_NODE::iterms, port, index);
}

const CDB_ATOM_OTERM* FTCL_DESIGN_WRAPPER::find_oterm(std::string_view path, std::string_view port,
                                                      std::optional<int> index) const
{
    return find_terminal(find_atoms(path), &CDB_ATOM_NODE::oterms, port, index);
}

std::vector<CDB_ATOM_NODE*> FTCL_DESIGN_WRAPPER::get_atoms() const
{
    return m_chip.get_atom_netlist()->nodes(CDB_TRAVERSE::HIERARCHICAL);
}

// An output port shares its name with its driver, so there may be two.
std::vector<CDB_ATOM_NODE*> FTCL_DESIGN_WRAPPER::find_atoms(std::string_view path) const
{
    const HDB_INSTANCE_NAME* name = m_chip.get_atom_netlist()->get_namespace().get_instance_name(path);
    std::vector<CDB_ATOM_NODE*> atoms = get_atoms();
    std::erase_if(atoms, [name](const CDB_ATOM_NODE* atom) { return atom->get_instance_name() != name; });
    return atoms;
}
