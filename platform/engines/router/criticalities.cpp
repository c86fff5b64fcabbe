#include "platform/engines/router/criticalities.h"

#include "platform/netlist/cdb_atom_node.h"
#include "platform/routing/connections.h"

namespace {

/// How much of its criticality a connection keeps when it has just been made fast, so that it is not made slow again.
constexpr float MEMORY = 0.8F;

} // namespace

ROUTE_CRITICALITIES::ROUTE_CRITICALITIES(std::span<ROUTE_NET> nets)
{
    for (ROUTE_NET& net : nets) {
        for (ROUTE_CONNECTION& connection : net.connections) {
            connection.criticality = 0;
            for (CDB_ATOM_ITERM* sink : connection.sinks)
                add_inputs(net, connection, sink);
        }
    }
    update();
}

void ROUTE_CRITICALITIES::add_inputs(const ROUTE_NET& net, ROUTE_CONNECTION& connection, CDB_ATOM_ITERM* sink)
{
    uint16_t segment = 0;
    size_t first_of_segment = m_inputs.size();
    for (const CDB_ATOM_ITERM* end : route_segments_of(sink)) {
        if (const int index = m_timer.get_index(end); index != STA_QUICK_TIMER::NO_INDEX)
            m_inputs.push_back({&connection, index, segment, 1});
        const bool ends_segment =
            end == sink || (segment < connection.registers.size() &&
                            net.registers[connection.registers[segment]].atom == end->get_my_node());
        if (!ends_segment)
            continue;
        const auto shares = static_cast<uint16_t>(m_inputs.size() - first_of_segment);
        for (; first_of_segment < m_inputs.size(); ++first_of_segment)
            m_inputs[first_of_segment].shares = shares;
        ++segment;
    }
}

void ROUTE_CRITICALITIES::update()
{
    for (const TIMED_INPUT& input : m_inputs) {
        if (input.connection->is_routed && !input.connection->takes_clock_network)
            m_timer.set_delay(input.index, input.connection->delays[input.segment] / input.shares);
    }
    m_timer.analyze();

    const ROUTE_CONNECTION* previous = nullptr;
    for (const TIMED_INPUT& input : m_inputs) {
        float& criticality = input.connection->criticality;
        if (std::exchange(previous, input.connection) != input.connection)
            criticality *= MEMORY;
        // Cubed, so that only paths near the worst pay wire for speed.
        const float nearness = m_timer.get_criticality(input.index);
        criticality = std::max(criticality, nearness * nearness * nearness);
    }
}
