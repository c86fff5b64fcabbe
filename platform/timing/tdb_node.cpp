#include "platform/timing/tdb_node.h"

#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cdb_atom_node.h"

#include <fmt/format.h>

namespace {

template <class TERMINAL, class PORT>
std::string terminal_name(const TERMINAL& terminal, const PORT* port)
{
    const std::string name =
        fmt::format("{}|{}", terminal.get_my_node()->get_string_hpath(), terminal.get_wysiwyg_port_name());
    return port && port->width > 1 ? fmt::format("{}[{}]", name, terminal.get_literal_index()) : name;
}

} // namespace

CDB_ATOM_ITERM* TDB_EDGE::get_iterm() const
{
    return m_kind == KIND::INTERCONNECT ? m_destination->get_iterm() : nullptr;
}

bool TDB_EDGE::is_clock_path() const
{
    return m_kind == KIND::CLOCK || m_destination->feeds_clock();
}

bool TDB_EDGE::test_flag(TIMING_EDGE_FLAG_BIT bit) const
{
    switch (bit) {
    case TIMING_EDGE_FLAG_BIT::CUT:
    case TIMING_EDGE_FLAG_BIT::LOOP_CUT: return m_is_cut;
    case TIMING_EDGE_FLAG_BIT::NO_PARASITIC_HOLD_FIX: return m_kind != KIND::INTERCONNECT || m_is_cut;
    case TIMING_EDGE_FLAG_BIT::CLOCK_PATH: return is_clock_path();
    case TIMING_EDGE_FLAG_BIT::DATA_PATH_A:
    case TIMING_EDGE_FLAG_BIT::DATA_PATH_B: return !m_is_cut && !is_clock_path();
    }
    return false;
}

bool TDB_NODE::test_flag(TIMING_NODE_FLAG_BIT bit) const
{
    if (!is_keeper())
        return false;
    if (m_atom->is_port())
        return bit == TIMING_NODE_FLAG_BIT::KEEPER_PORT;
    return bit == (m_atom->is_ff() ? TIMING_NODE_FLAG_BIT::REGISTER : TIMING_NODE_FLAG_BIT::KEEPER_CLOCKED);
}

CDB_ATOM_ITERM* TDB_NODE::get_iterm() const
{
    return m_kind == KIND::INPUT && m_slot < m_atom->iterms().size() ? m_atom->iterms()[m_slot] : nullptr;
}

CDB_ATOM_OTERM* TDB_NODE::get_oterm() const
{
    return m_kind == KIND::OUTPUT && m_slot < m_atom->oterms().size() ? m_atom->oterms()[m_slot] : nullptr;
}

std::string TDB_NODE::get_string_name() const
{
    const CDB_ATOM_DEFINITION& definition = CDB_ATOM_DEFINITION::of(m_atom->get_type());
    if (const CDB_ATOM_ITERM* iterm = get_iterm())
        return terminal_name(*iterm, definition.find_input_port(iterm->get_port_type()));
    if (const CDB_ATOM_OTERM* oterm = get_oterm())
        return terminal_name(*oterm, definition.find_output_port(oterm->get_port_type()));
    return m_atom->get_string_hpath();
}
