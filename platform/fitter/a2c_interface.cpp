#include "platform/fitter/a2c_interface.h"

#include "platform/device/dev_device.h"
#include "platform/engines/placer/lab_filler.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/placement/chains.h"
#include "platform/placement/port_map.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <ostream>

A2C_INTERFACE* A2C_INTERFACE::get_or_create_instance()
{
    if (!CDB_CHIP_DB_ENTRY::get())
        return nullptr;
    static A2C_INTERFACE instance;
    return &instance;
}

void A2C_INTERFACE::process_carry_chains(const CDB_CHIP_DB_ENTRY& chip)
{
    clear();
    std::vector<CDB_ATOM_NODE*> cells = chip.get_atom_netlist()->nodes();
    std::erase_if(cells, [](const CDB_ATOM_NODE* atom) { return !lab_stands_on_lut_place(atom); });
    for (const std::vector<CDB_ATOM_NODE*>& chain : place_find_chains(cells))
        add_chain(chain);
}

std::optional<A2C_INTERFACE::ENTRY> A2C_INTERFACE::find(const CDB_ATOM_NODE* atom) const
{
    const auto found = m_entries.find(atom->get_id());
    return found == m_entries.end() ? std::nullopt : std::optional(found->second);
}

namespace {

std::vector<std::string> cell_ports_of(GID pin)
{
    const CDB_CHIP_DB_ENTRY* chip = CDB_CHIP_DB_ENTRY::get();
    const std::optional<DYGR_BLOCK_PORT> port =
        pin == GID::NONE || !chip ? std::nullopt : chip->get_device().get_route_info().decode_port_name(pin);
    return port ? std::vector{port->name} : std::vector<std::string>{};
}

} // namespace

std::vector<std::string> A2C_INTERFACE::get_atom_mapping(const CDB_ATOM_ITERM* iterm)
{
    return cell_ports_of(U2B2_PORT_MAP_DB::get_pin(iterm));
}

std::vector<std::string> A2C_INTERFACE::get_atom_mapping(const CDB_ATOM_OTERM* oterm)
{
    return cell_ports_of(U2B2_PORT_MAP_DB::get_pin(oterm));
}

void A2C_INTERFACE::debug_dump(const CDB_ATOM_NETLIST& netlist, std::ostream& out) const
{
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        if (const std::optional<ENTRY> entry = find(atom))
            out << atom->get_string_hpath() << " cluster " << entry->cluster << " z " << entry->z << '\n';
        for (const auto& [key, value] : atom->metadata())
            out << atom->get_string_hpath() << ' ' << key << " = " << value << '\n';
    }
}

void A2C_INTERFACE::add_chain(const std::vector<CDB_ATOM_NODE*>& chain)
{
    std::vector<LAB_BUNDLE> bundles;
    for (CDB_ATOM_NODE* cell : chain)
        bundles.push_back({.lut = cell, .signals = LUT_SIGNALS(cell)});

    LAB_FILLER lab({});
    for (const LAB_BUNDLE& bundle : bundles) {
        if (lab.add_to_chain(bundle))
            continue;
        add_cluster(lab.atoms());
        lab = LAB_FILLER({});
        lab.add_to_chain(bundle);
    }
    add_cluster(lab.atoms());
}

void A2C_INTERFACE::add_cluster(const std::vector<PLACED_ATOM>& atoms)
{
    for (const auto& [atom, z] : atoms)
        m_entries[atom->get_id()] = {m_clusters.size(), z};
    if (!atoms.empty())
        m_clusters.push_back(atoms);
}

void A2C_INTERFACE::clear()
{
    m_clusters.clear();
    m_entries.clear();
}

void A2C_INTERFACE::on_atom_removed(CDB_ATOM_NODE& atom)
{
    if (find(&atom))
        clear();
}
