#include "platform/project/design_checksum.h"

#include "platform/core/md5.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The kind tells a port from the cell of the same name, and an input port from an output port.
std::string describe_atom(const CDB_ATOM_NODE* atom)
{
    if (!atom)
        return "?";
    return fmt::format("{}/{}{}", atom->get_string_hpath(), enum_number(atom->get_type()),
                       atom->is_output_port() ? "o" : "");
}

template <typename TERMINAL>
std::string describe_terminal(const TERMINAL* terminal)
{
    if (!terminal)
        return "?";
    const CDB_ATOM_NODE* atom = terminal->get_my_node();
    if (atom->is_box())
        return fmt::format("{}.{}", describe_atom(atom), terminal->get_wysiwyg_port_name());
    return fmt::format("{}.{}[{}]", describe_atom(atom), enum_number(terminal->get_port_type()),
                       terminal->get_literal_index());
}

// A parameter set to the default of its kind is the setting that none gives, so that setting a register's power-up and
// setting it back leaves the design it was. Preservation tells a time-borrowing register by whether its pulse width and
// borrowing are set at all, so those count as set whatever they hold.
bool is_as_unset(const CDB_ATOM_NODE* atom, ATOM_PARAMETER parameter, int64_t value)
{
    if (parameter == ATOM_PARAMETER::TAINT_ID)
        return true;
    if (parameter == ATOM_PARAMETER::PULSE_WIDTH || parameter == ATOM_PARAMETER::TIME_BORROW)
        return false;
    const CDB_PARAMETER_DEFINITION* definition = CDB_ATOM_DEFINITION::of(atom->get_type()).find_parameter(parameter);
    return value == (definition ? definition->default_value : 0);
}

// Terminals that nothing uses are left out, since an edit may create one and leave it behind.
std::string digest_atom(const CDB_ATOM_NODE* atom)
{
    std::vector<std::string> facts{
        fmt::format("atom {} {} {}", describe_atom(atom), atom->get_bits(), atom->get_location_index())};
    for (const auto& [parameter, value] : atom->parameters())
        if (!is_as_unset(atom, parameter, value))
            facts.push_back(fmt::format("parameter {} {}", enum_number(parameter), value));
    for (const auto& [key, value] : atom->metadata())
        facts.push_back(fmt::format("metadata {} {}", key, value));
    for (const CDB_ATOM_ITERM* iterm : atom->iterms())
        if (iterm->is_connected())
            facts.push_back(fmt::format("input {} {} {} {} {}", describe_terminal(iterm),
                                        describe_terminal(iterm->get_source(CDB_TRAVERSE::LOCAL)), iterm->is_vcc(),
                                        iterm->is_inverted(), enum_number(iterm->get_global())));
    return QTL_MD5::of_unordered(std::move(facts));
}

std::string describe_record(const CDB_RE_ROUTING& routing, RECORD_ID id)
{
    if (!routing.is_port(id))
        return std::to_string(routing.get_value(id));
    return routing.is_sink(id) ? describe_terminal(routing.get_iterm(id)) : describe_terminal(routing.get_oterm(id));
}

std::string digest_tree(const CDB_RE_ROUTING& routing, RECORD_ID root)
{
    std::vector<std::string> steps;
    for (RECORD_ID id : routing.subtree(root))
        steps.push_back((id == root ? "" : describe_record(routing, routing.get_parent(id))) + " > " +
                        describe_record(routing, id));
    return QTL_MD5::of_unordered(std::move(steps));
}

} // namespace

std::string qhd_design_checksum(const CDB_CHIP_DB_ENTRY& chip)
{
    std::vector<std::string> digests;
    for (const CDB_ATOM_NODE* atom : chip.get_atom_netlist()->nodes(CDB_TRAVERSE::HIERARCHICAL))
        digests.push_back(digest_atom(atom));
    for (RECORD_ID root : chip.get_routing().roots())
        digests.push_back(digest_tree(chip.get_routing(), root));
    return QTL_MD5::of_unordered(std::move(digests));
}

std::string qhd_design_checksum_as_journaled(const CDB_CHIP_DB_ENTRY& chip)
{
    struct TAKEN {
        const CDB_CHIP_DB_ENTRY* chip;
        CHECKPOINT_ID position;
        std::string checksum;
    };
    static std::optional<TAKEN> l_last;
    const CHECKPOINT_ID now = CDB_JOURNAL::get().get_checkpoint();
    if (!chip.get_atom_netlist()->is_in_design())
        return qhd_design_checksum(chip);
    if (!l_last || l_last->chip != &chip || l_last->position != now)
        l_last = TAKEN{&chip, now, qhd_design_checksum(chip)};
    return l_last->checksum;
}

std::string qhd_atom_checksum(const CDB_ATOM_NODE* atom)
{
    return digest_atom(atom);
}

std::unordered_map<const CDB_ATOM_NODE*, std::string> qhd_routed_atom_checksums(const CDB_CHIP_DB_ENTRY& chip)
{
    const CDB_RE_ROUTING& routing = chip.get_routing();
    std::unordered_map<const CDB_ATOM_NODE*, std::vector<std::string>> facts;
    for (const CDB_ATOM_NODE* atom : chip.get_atom_netlist()->nodes(CDB_TRAVERSE::HIERARCHICAL))
        facts[atom].push_back(digest_atom(atom));
    for (RECORD_ID root : routing.roots()) {
        if (!routing.is_port(root) || routing.is_sink(root))
            continue;
        if (const auto found = facts.find(routing.get_oterm(root)->get_my_node()); found != facts.end())
            found->second.push_back(digest_tree(routing, root));
    }
    std::unordered_map<const CDB_ATOM_NODE*, std::string> checksums;
    for (auto& [atom, texts] : facts)
        checksums.emplace(atom, QTL_MD5::of_unordered(std::move(texts)));
    return checksums;
}
