#include "platform/engines/placer/place_connections.h"

#include "platform/netlist/cdb_atom_node.h"
#include "platform/routing/connections.h"
#include "platform/timing/sta_quick_timer.h"

#include <algorithm>

PLACE_CONNECTIONS::PLACE_CONNECTIONS(std::span<CDB_ATOM_NODE* const> atoms, bool timing_driven)
{
    for (CDB_ATOM_NODE* atom : atoms)
        if (atom->needs_site() && !atom->is_route_register())
            m_cells.push_back(atom);
    if (m_cells.empty())
        return;

    const auto by_id = [](const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b) { return a->get_id() < b->get_id(); };
    const auto [lowest, highest] = std::minmax_element(m_cells.begin(), m_cells.end(), by_id);
    m_lowest_id = index_of((*lowest)->get_id());
    m_cell_by_id.assign(index_of((*highest)->get_id()) - m_lowest_id + 1, -1);
    const int cell_count = static_cast<int>(m_cells.size());
    for (int cell = 0; cell < cell_count; ++cell)
        m_cell_by_id[index_of(m_cells[cell]->get_id()) - m_lowest_id] = cell;

    if (timing_driven)
        m_timer = std::make_unique<STA_QUICK_TIMER>();
    m_nets_by_cell.resize(m_cells.size());
    for (int cell = 0; cell < cell_count; ++cell)
        for (const CDB_ATOM_OTERM* oterm : m_cells[cell]->oterms())
            add_net(oterm, cell);
    update_criticalities();
}

PLACE_CONNECTIONS::~PLACE_CONNECTIONS() = default;

int PLACE_CONNECTIONS::cell_of(const CDB_ATOM_NODE* atom) const
{
    const uint32_t offset = index_of(atom->get_id()) - m_lowest_id;
    return offset < m_cell_by_id.size() ? m_cell_by_id[offset] : -1;
}

void PLACE_CONNECTIONS::add_net(const CDB_ATOM_OTERM* driver, int driver_cell)
{
    const int net = get_net_count();
    const auto join = [&](int cell) {
        if (m_nets_by_cell[cell].empty() || m_nets_by_cell[cell].back() != net)
            m_nets_by_cell[cell].push_back(net);
    };
    for (CDB_ATOM_ITERM* sink : route_sinks_of(driver)) {
        const int sink_cell = cell_of(sink->get_my_node());
        if (sink_cell < 0 || sink->is_global())
            continue;
        m_connections.push_back({driver, sink, driver_cell, sink_cell});
        join(driver_cell);
        join(sink_cell);
        if (!m_timer)
            continue;
        if (sink->get_source() == driver)
            m_segments.push_back(m_timer->get_index(sink));
        else
            for (const CDB_ATOM_ITERM* end : route_segments_of(sink))
                m_segments.push_back(m_timer->get_index(end));
        m_segment_starts.push_back(static_cast<int>(m_segments.size()));
    }
    if (size() > m_net_starts.back())
        m_net_starts.push_back(size());
}

void PLACE_CONNECTIONS::set_delay(int connection, PICOSECONDS delay)
{
    const int first = m_segment_starts[connection];
    const int count = m_segment_starts[connection + 1] - first;
    for (int n = first; n < first + count; ++n)
        m_timer->set_delay(m_segments[n], count == 1 ? delay : delay / count);
}

void PLACE_CONNECTIONS::update_criticalities()
{
    if (!m_timer)
        return;
    m_timer->analyze();
    for (int connection = 0; connection < size(); ++connection) {
        float criticality = 0;
        for (int n = m_segment_starts[connection]; n < m_segment_starts[connection + 1]; ++n)
            criticality = std::max(criticality, m_timer->get_criticality(m_segments[n]));
        m_connections[connection].criticality = criticality;
    }
}
