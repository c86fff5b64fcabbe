#include "fitter/fitx/router/fitx_nets.h"

#include "fitter/fitx/debug_print.h"
#include "fitter/fitx/failure.h"
#include "fitter/fitx/stage/fitx_util.h"
#include "platform/placement/block_legality.h"
#include "platform/placement/port_map.h"
#include "platform/routing/connections.h"

#include <unordered_set>

namespace {

template <typename TERMINAL>
std::string describe(const TERMINAL* terminal)
{
    const CDB_ATOM_NODE* atom = terminal->get_my_node();
    return stl_sprintf("%s (%d) %s [%d]", atom->get_string_hpath(), atom->get_id(), terminal->get_wysiwyg_port_name(),
                       terminal->get_literal_index());
}

/// NONE for an atom that takes no part in routing.
GID block_of(const CDB_ATOM_NODE* atom, const DEV_DEVICE& device)
{
    return atom->is_port() ? GID::NONE : fitx_top_location_index(atom->get_location_index(), device);
}

class NET_BUILDER {
public:
    NET_BUILDER(const CDB_ATOM_OTERM* source, GID pin, const DEV_DEVICE& device)
        : m_device(device), m_source(source), m_source_pin(pin)
    {
    }

    FITX_NET build()
    {
        for (const CDB_ATOM_ITERM* sink : route_sinks_of(m_source))
            if (block_of(sink->get_my_node(), m_device) != GID::NONE)
                add_sink(sink);
        return m_net;
    }

private:
    void add_sink(const CDB_ATOM_ITERM* sink)
    {
        const GID pin = U2B2_PORT_MAP_DB::get_pin(sink);
        if (pin == GID::NONE)
            return pass_over_internal(sink);
        if (pin == m_source_pin)
            fitx_fail("%s and its sink %s stand on the same pin of the device: place one of them elsewhere",
                      describe(m_source), describe(sink));
        if (!m_sink_pins.insert(pin).second)
            return;
        if (fitx_debug)
            print_connection(sink, pin);
        m_net.push_back({index_of(m_source_pin), index_of(pin)});
    }

    /// A sink without a pin is either fed inside its block, or stands on a site that cannot serve it.
    void pass_over_internal(const CDB_ATOM_ITERM* sink) const
    {
        if (!U2B2_PORT_MAP_DB::is_fed_internally(sink))
            fitx_fail(
                "An illegal GID was found for iterm %s[%d] on atom %d. It probably doesn't have top level portmap "
                "or the routing graph doesn't have the port.",
                sink->get_wysiwyg_port_name(), sink->get_literal_index(), sink->get_my_node()->get_id());
        if (fitx_debug)
            fitx_trace("Found potential internal Net %s -> %s:", describe(m_source), describe(sink));
    }

    void print_connection(const CDB_ATOM_ITERM* sink, GID pin) const
    {
        const DYGR_ROUTE_INFO& graph = m_device.get_route_info();
        fitx_trace("Creating net %s -> %s:", describe(m_source), describe(sink));
        fitx_trace("\tsrc %s, re %s (%u)", m_source->get_my_node()->get_string_hpath(), graph.get_name(m_source_pin),
                   m_source_pin);
        fitx_trace("\tdst %s, re %s (%u)", sink->get_my_node()->get_string_hpath(), graph.get_name(pin), pin);
    }

    const DEV_DEVICE& m_device;
    const CDB_ATOM_OTERM* m_source;
    GID m_source_pin;
    std::unordered_set<GID> m_sink_pins;
    FITX_NET m_net;
};

FITX_NET create_net(const CDB_ATOM_OTERM* source, const DEV_DEVICE& device)
{
    const GID pin = U2B2_PORT_MAP_DB::get_pin(source);
    if (pin != GID::NONE)
        return NET_BUILDER(source, pin, device).build();
    // Fabric registers and the pads of outputs have no output pin by nature.
    const CDB_ATOM_NODE* atom = source->get_my_node();
    if (!place_site_suits(atom, atom->get_location_index()))
        fitx_fail("%s stands on a site that has no pin for its output: place it on another", atom->get_string_hpath());
    return {};
}

} // namespace

std::vector<FITX_NET> fitx_create_nets(const CDB_ATOM_NETLIST& netlist, const DEV_DEVICE& device)
{
    std::vector<FITX_NET> nets;
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        if (block_of(atom, device) == GID::NONE)
            continue;
        for (const CDB_ATOM_OTERM* oterm : atom->oterms())
            if (FITX_NET net = oterm->has_fanout() ? create_net(oterm, device) : FITX_NET(); !net.empty())
                nets.push_back(std::move(net));
    }
    return nets;
}
