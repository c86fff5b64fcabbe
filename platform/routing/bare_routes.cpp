#include "platform/routing/bare_routes.h"

#include "platform/core/settings.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/placement/port_map.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"

#include <algorithm>
#include <unordered_map>

namespace {

constexpr std::string_view MODE_SETTING = "use_cdb_re_routing";

/// All carries of a LAB map to one pin, but only the last one uses it.
bool leaves_by_its_pin(const CDB_ATOM_OTERM* oterm)
{
    return std::ranges::any_of(route_sinks_of(oterm), route_is_needed);
}

class ROUTE_CONVERTER {
public:
    ROUTE_CONVERTER(CDB_CHIP_DB_ENTRY& chip, const CDB_BARE_ROUTES& routes)
        : m_routes(routes), m_modifier(chip.get_routing(), "bare_routes"), m_records(routes.id_limit())
    {
        for (const CDB_ATOM_NODE* atom : chip.get_atom_netlist()->nodes())
            for (const CDB_ATOM_OTERM* oterm : atom->oterms())
                if (leaves_by_its_pin(oterm))
                    m_drivers.emplace(U2B2_PORT_MAP_DB::get_pin(oterm), oterm);
    }

    bool add_tree(int root)
    {
        const auto driver = m_drivers.find(routing_gid(m_routes[root]));
        if (driver == m_drivers.end())
            return false;
        std::unordered_map<GID, std::vector<const CDB_ATOM_ITERM*>> sinks_by_pin;
        for (const CDB_ATOM_ITERM* sink : route_sinks_of(driver->second))
            sinks_by_pin[U2B2_PORT_MAP_DB::get_pin(sink)].push_back(sink);

        const RECORD_ID source = m_modifier.insert_source(driver->second);
        for (const int node : m_routes.preorder(root)) {
            const GID element = routing_gid(m_routes[node]);
            const RECORD_ID parent = node == root ? source : m_records[m_routes.parent(node)];
            m_records[node] = m_modifier.append_child(parent, element);
            if (m_routes.is_leaf(node) && !add_sinks(m_records[node], sinks_by_pin[element]))
                return false;
        }
        return true;
    }

private:
    bool add_sinks(RECORD_ID pin, const std::vector<const CDB_ATOM_ITERM*>& sinks)
    {
        for (const CDB_ATOM_ITERM* sink : sinks) {
            m_modifier.insert_sink(pin, sink);
            if (!route_is_complete(m_modifier.get_routing(), sink))
                return false;
        }
        return !sinks.empty();
    }

    const CDB_BARE_ROUTES& m_routes;
    CDB_RE_ROUTING_MODIFIER m_modifier;
    std::vector<RECORD_ID> m_records; ///< By node.
    std::unordered_map<GID, const CDB_ATOM_OTERM*> m_drivers;
};

} // namespace

bool CDB_RE_ROUTING_INI::use_cdb_re_routing()
{
    return cfg_is_on(MODE_SETTING, true);
}

void CDB_RE_ROUTING_INI::set_use_cdb_re_routing(bool on)
{
    cfg_set_value(MODE_SETTING, on ? "on" : "off");
}

bool convert_to_cdb_re_routing(CDB_CHIP_DB_ENTRY& chip, const CDB_BARE_ROUTES& routes)
{
    CDB_RE_ROUTING_INI::set_use_cdb_re_routing(true);
    const CDB_JOURNAL::SESSION session;
    const CHECKPOINT_ID before = CDB_JOURNAL::get().get_checkpoint();
    ROUTE_CONVERTER converter(chip, routes);
    for (const int root : routes.roots()) {
        if (!converter.add_tree(root)) {
            CDB_JOURNAL::get().restore(before);
            return false;
        }
    }
    return true;
}
