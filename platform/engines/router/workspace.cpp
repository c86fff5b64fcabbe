#include "platform/engines/router/workspace.h"

#include "platform/device/dev_element_tables.h"
#include "platform/engines/router/rcf_interface_wrapper.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/place_db.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"

#include <algorithm>
#include <cstdlib>

namespace {

/// No negotiation uses up the other half of the stamps.
constexpr uint32_t LAST_STARTING_STAMP = 1U << 31;
/// An element with more sinks behind it is not worth freeing.
constexpr size_t MOST_SINKS_TO_MOVE = 32;

std::unique_ptr<ROUTE_CELL, decltype(&std::free)> l_cells(nullptr, &std::free);
size_t l_cell_count = 0;
uint32_t l_stamp = 0;

[[maybe_unused]] const bool l_is_counted = (dev_add_table_bytes_per_element(sizeof(ROUTE_CELL)), true);

ROUTE_CELL* cells_for(size_t count)
{
    if (count > l_cell_count || l_stamp > LAST_STARTING_STAMP) {
        // Zeroed pages come from the system as they are touched, where a vector would write them all.
        l_cells.reset(static_cast<ROUTE_CELL*>(std::calloc(count, sizeof(ROUTE_CELL))));
        l_cell_count = l_cells ? count : 0;
        l_stamp = 0;
        if (!l_cells)
            throw std::bad_alloc();
    }
    return l_cells.get();
}

bool can_be_moved(const CDB_RE_ROUTING& routing, RECORD_ID record)
{
    const std::vector<RECORD_ID> leaves = routing.leaves(record);
    return leaves.size() <= MOST_SINKS_TO_MOVE && std::all_of(leaves.begin(), leaves.end(), [&](RECORD_ID leaf) {
               const CDB_ATOM_ITERM* sink = routing.get_iterm(leaf);
               return sink && !sink->is_global() && !route_is_read_only(sink);
           });
}

} // namespace

ROUTE_WORKSPACE::ROUTE_WORKSPACE(const CDB_CHIP_DB_ENTRY& chip, OBSTACLES obstacles)
    : m_chip(chip),
      m_graph(chip.get_routing().get_dygr_route_info()),
      m_constraints(*rcf_drl_get_rcf_wrapper_ptr()),
      m_obstacles(obstacles),
      m_cells(cells_for(m_graph.size())),
      m_session(new_stamp())
{
}

uint32_t ROUTE_WORKSPACE::new_stamp()
{
    return ++l_stamp;
}

bool ROUTE_WORKSPACE::is_open_target(GID element)
{
    return !is_fixed(element) && (m_may_share || (*this)[element].users == 0);
}

void ROUTE_WORKSPACE::fill_in(ROUTE_CELL& cell, GID element) const
{
    const bool has_register = m_graph.get_element(element).is_hipi_site() && m_chip.get_place_db().get_atom(element);
    cell = {.session = m_session, .is_blocked = has_register || is_fixed(element), .node = -1};
    cell.users = !cell.is_blocked && m_chip.get_routing().is_used(element) ? 1 : 0;
}

bool ROUTE_WORKSPACE::is_fixed(GID element) const
{
    const CDB_RE_ROUTING& routing = m_chip.get_routing();
    const RECORD_ID record = routing.find(element);
    if (record != RECORD_ID::NONE && (m_obstacles == OBSTACLES::FIXED || !can_be_moved(routing, record)))
        return true;
    return m_constraints.is_excluded(m_chip, element);
}
