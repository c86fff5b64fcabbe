#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/stages/fdrgn_expert.h"
#include "platform/core/files.h"
#include "platform/core/settings.h"
#include "platform/fitter/cmp_facade.h"
#include "platform/fitter/cut_atom_dumper.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/netlist/cdb_atom_netlist.h"

#include <nlohmann/json.hpp>

#include <sstream>

namespace {

using JSON = nlohmann::ordered_json;

JSON connection_to_json(const CDB_ATOM_ITERM* iterm)
{
    JSON connection{{"port", iterm->get_wysiwyg_port_name()}, {"index", iterm->get_literal_index()}};
    const CDB_SIGNAL signal = iterm->get_signal();
    if (!signal.source) {
        connection["constant"] = signal.constant;
        return connection;
    }
    connection["source"] = {{"id", index_of(signal.source->get_my_node()->get_id())},
                            {"port", signal.source->get_wysiwyg_port_name()},
                            {"index", signal.source->get_literal_index()}};
    connection["inverted"] = signal.inverted;
    return connection;
}

JSON atom_to_json(const CDB_ATOM_NODE* atom)
{
    JSON connections = JSON::array();
    for (const CDB_ATOM_ITERM* iterm : atom->iterms())
        if (iterm->is_connected())
            connections.push_back(connection_to_json(iterm));
    return {{"id", index_of(atom->get_id())},
            {"name", atom->get_string_hpath()},
            {"type", enum_name(atom->get_type())},
            {"connections", std::move(connections)}};
}

void fdrgn_dump_netlist_json(const CDB_ATOM_NETLIST& netlist, const std::string& path)
{
    std::vector<CDB_ATOM_NODE*> atoms = netlist.nodes();
    std::sort(atoms.begin(), atoms.end(), [](const auto* a, const auto* b) { return a->get_id() < b->get_id(); });
    JSON nodes = JSON::array();
    for (const CDB_ATOM_NODE* atom : atoms)
        nodes.push_back(atom_to_json(atom));
    // Names need not be UTF-8.
    fio_write_file(path, JSON{{"nodes", std::move(nodes)}}.dump(1, ' ', false, JSON::error_handler_t::replace) + '\n');
}

} // namespace

void FDRGN_EXPERT::dump_netlist(std::string_view key, std::string_view name) const
{
    static const bool dump_json = cfg_is_on("debug_dump_netlist_to_json");
    const std::string path = m_cmp->get_revision_name() + "." + std::string(name);
    if (dump_json)
        fdrgn_dump_netlist_json(*m_env->get_atom_netlist(), path + ".json");
    if (!key.empty() && !cfg_is_on(key))
        return;
    CUT_ATOM_DUMPER(*m_env->get_chip_db_entry()).dump_current_atom_netlist(path);
    m_design->dump_current_atom_netlist_to_atm_file(path + ".atm");
}

void FDRGN_EXPERT::log_final_placement() const
{
    if (!cfg_is_on("fitcc_dump_final_placement") && !cfg_is_on("vpr_print_placement_echo_files"))
        return;
    fdrgn_debug_print("Dumping final placement annotated on atoms to file fitcc_final_placement.echo...");
    m_design->dump_locations_annotated_on_atoms("fitcc_final_placement.echo");
    dump_netlist({}, "post_place");
}
