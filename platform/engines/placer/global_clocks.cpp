#include "platform/engines/placer/global_clocks.h"

#include "platform/device/dev_device.h"
#include "platform/engines/placer/placer.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>
#include <unordered_map>

namespace {

struct CLOCK_NET {
    std::vector<CDB_ATOM_ITERM*> sinks;
    bool is_global = false;
};

/// A pulse generator sits within the network of the clock that it shapes.
const CDB_ATOM_OTERM* network_source_of(const CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_OTERM* source = iterm->get_source();
    if (source && source->get_my_node()->is(ATOM_TYPE::CLK_PULSE))
        return source->get_my_node()->get_source_of(INPUT_PORT::DB_IPORT_DIRECT_IN);
    return source;
}

std::vector<CLOCK_NET> find_clock_nets(const CDB_ATOM_NETLIST& top)
{
    std::vector<CLOCK_NET> nets;
    std::unordered_map<const CDB_ATOM_OTERM*, size_t> net_of;
    for (const CDB_ATOM_NODE* atom : top.nodes()) {
        for (CDB_ATOM_ITERM* iterm : atom->iterms()) {
            const CDB_ATOM_OTERM* source =
                iterm->is_global() || place_may_use_clock_network(iterm) ? network_source_of(iterm) : nullptr;
            if (!source)
                continue;
            const auto [entry, is_new] = net_of.emplace(source, nets.size());
            CLOCK_NET& net = is_new ? nets.emplace_back() : nets[entry->second];
            net.is_global |= iterm->is_global();
            net.sinks.push_back(iterm);
        }
    }
    return nets;
}

} // namespace

// A PLL or clock buffer stands in front of a network, so its own input needs none.
bool place_may_use_clock_network(const CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    if (iterm->get_global() == GLOBAL_TYPE::NEVER_GLOBAL || atom->is(ATOM_TYPE::IOPLL) || atom->is(ATOM_TYPE::CLKBUF))
        return false;
    const CDB_INPUT_DEFINITION* input = iterm->get_definition();
    return input && input->role == CDB_PORT_ROLE::CLOCK;
}

int place_mark_global_clocks()
{
    const CDB_CHIP_DB_ENTRY& chip = *CDB_CHIP_DB_ENTRY::get();
    std::vector<CLOCK_NET> nets = find_clock_nets(*chip.get_atom_netlist());
    std::stable_sort(nets.begin(), nets.end(), [](const CLOCK_NET& a, const CLOCK_NET& b) {
        return std::pair(a.is_global, a.sinks.size()) > std::pair(b.is_global, b.sinks.size());
    });

    const int networks = static_cast<int>(chip.get_device().get_route_info().get_global_clock_roots().size());
    int used = 0;
    for (const CLOCK_NET& net : nets) {
        if (!net.is_global && used >= networks)
            break;
        bool takes_network = net.is_global;
        for (CDB_ATOM_ITERM* sink : net.sinks) {
            // A preserved sink keeps the route that it has.
            if (sink->is_global() || (!sink->get_my_node()->is_modifiable() && sink->get_my_node()->is_placed()))
                continue;
            sink->set_global(GLOBAL_TYPE::GLOBAL_CLOCK);
            takes_network = true;
        }
        used += takes_network;
    }
    return used;
}
