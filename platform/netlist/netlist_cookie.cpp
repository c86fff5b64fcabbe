#include "platform/netlist/netlist_cookie.h"

#include "platform/core/md5.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cdb_atom_netlist.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

/// The terminals of a box are told apart by name: their numbers follow the order of creation.
template <class TERMINAL>
std::string describe_port(const TERMINAL& terminal)
{
    const int index = terminal.get_my_node()->is_box() ? 0 : terminal.get_literal_index();
    return fmt::format("{}[{}]", terminal.get_wysiwyg_port_name(), index);
}

std::string describe_input(const CDB_ATOM_ITERM& iterm, CDB_TRAVERSE traverse)
{
    const CDB_SIGNAL signal = traverse == CDB_TRAVERSE::FLATTEN
                                  ? iterm.get_signal()
                                  : CDB_SIGNAL{iterm.get_source(traverse), iterm.is_inverted(), iterm.is_vcc()};
    if (!signal.source)
        return fmt::format("in {} = {}", describe_port(iterm), signal.constant);
    const CDB_ATOM_NODE& driver = *signal.source->get_my_node();
    return fmt::format("in {} from {} {} {} {} {} {}", describe_port(iterm), enum_number(driver.get_type()),
                       driver.get_string_hpath(), signal.source->get_string_hpath(), describe_port(*signal.source),
                       signal.inverted, enum_number(iterm.get_global()));
}

std::string digest_atom(const CDB_ATOM_NODE& atom, CDB_TRAVERSE traverse)
{
    std::vector<std::string> facts{
        fmt::format("atom {} {} {}", enum_number(atom.get_type()), atom.get_bits(), atom.get_string_hpath())};
    for (const auto& [parameter, value] : atom.parameters()) {
        const auto* definition = CDB_ATOM_DEFINITION::of(atom.get_type()).find_parameter(parameter);
        if (parameter != ATOM_PARAMETER::TAINT_ID && (!definition || value != definition->default_value))
            facts.push_back(fmt::format("parameter {} {}", enum_number(parameter), value));
    }
    for (const auto& [key, value] : atom.metadata())
        facts.push_back(fmt::format("metadata {}={}", key, value));
    for (const CDB_ATOM_ITERM* iterm : atom.iterms())
        if (iterm->is_connected())
            facts.push_back(describe_input(*iterm, traverse));
    return QTL_MD5::of_unordered(std::move(facts));
}

} // namespace

std::string cdb_netlist_cookie(const CDB_ATOM_NETLIST& netlist, CDB_TRAVERSE traverse)
{
    std::vector<std::string> digests;
    for (const CDB_ATOM_NODE* atom : netlist.nodes(traverse))
        digests.push_back(digest_atom(*atom, traverse));
    return QTL_MD5::of_unordered(std::move(digests));
}

uint64_t cdb_netlist_cookie_number(const CDB_ATOM_NETLIST& netlist)
{
    constexpr size_t DIGITS_IN_64_BITS = 16;
    constexpr int HEXADECIMAL = 16;
    return std::stoull(cdb_netlist_cookie(netlist).substr(0, DIGITS_IN_64_BITS), nullptr, HEXADECIMAL);
}
