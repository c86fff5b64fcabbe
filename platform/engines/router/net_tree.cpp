#include "platform/engines/router/net_tree.h"

#include "platform/device/fdi_timing_model.h"
#include "platform/placement/port_map.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <unordered_map>

ROUTE_TREE::ROUTE_TREE(ROUTE_WORKSPACE& workspace, const CDB_ATOM_OTERM* driver)
    : m_workspace(&workspace), m_driver(driver)
{
    const GID pin = U2B2_PORT_MAP_DB::get_pin(driver);
    const CDB_RE_ROUTING& routing = workspace.chip().get_routing();
    const RECORD_ID record = routing.find(pin);
    m_nodes.push_back({.element = pin,
                       .record = record,
                       .children = record == RECORD_ID::NONE ? 0 : routing.get_child_count(record)});
}

void ROUTE_TREE::load()
{
    const CDB_RE_ROUTING& routing = m_workspace->chip().get_routing();
    for (int node = DRIVER_PIN; node < size() && at(node).record != RECORD_ID::NONE; ++node) {
        for (RECORD_ID child = routing.get_first_child(at(node).record); child != RECORD_ID::NONE;
             child = routing.get_next_sibling(child)) {
            // What hangs behind a missing stretch does not carry the signal.
            if (routing.is_element(child))
                load_node(node, child);
        }
    }
}

void ROUTE_TREE::load_ways_to(std::span<const GID> elements)
{
    const CDB_RE_ROUTING& routing = m_workspace->chip().get_routing();
    std::unordered_map<RECORD_ID, int> loaded{{at(DRIVER_PIN).record, DRIVER_PIN}};
    for (GID element : elements) {
        std::vector<RECORD_ID> way;
        RECORD_ID record = routing.find(element);
        for (; record != RECORD_ID::NONE && routing.is_element(record) && !loaded.contains(record);
             record = routing.get_parent(record))
            way.push_back(record);
        if (record == RECORD_ID::NONE || !loaded.contains(record))
            continue;
        for (int node = loaded[record]; !way.empty(); way.pop_back())
            loaded[way.back()] = node = load_node(node, way.back());
    }
}

int ROUTE_TREE::load_node(int parent, RECORD_ID record)
{
    const CDB_RE_ROUTING& routing = m_workspace->chip().get_routing();
    const CDB_ATOM_NODE* route_register = routing.get_register(record);
    m_nodes.push_back({.element = routing.get_gid(record),
                       .parent = parent,
                       .record = record,
                       .source = route_register ? route_register : at(parent).source,
                       .children = routing.get_child_count(record)});
    return size() - 1;
}

void ROUTE_TREE::activate()
{
    if (std::exchange(m_has_gaps, false)) {
        std::vector<int> numbers(m_nodes.size());
        int count = 1;
        for (size_t old = 1; old < m_nodes.size(); ++old) {
            if (NODE node = m_nodes[old]; node.element != GID::NONE) {
                node.parent = numbers[static_cast<size_t>(node.parent)];
                numbers[old] = count;
                at(count++) = node;
            }
        }
        m_nodes.resize(static_cast<size_t>(count));
    }
    for (int node = DRIVER_PIN; node < size(); ++node)
        (*m_workspace)[at(node).element].node = node;
    update_delays();
}

void ROUTE_TREE::update_delays()
{
    for (NODE& node : m_nodes) {
        if (node.element == GID::NONE)
            continue;
        node.delay = fdi_element_delay(m_workspace->graph().get_element(node.element), node.children);
        if (node.parent != NONE && !is_register(node.parent))
            node.delay += at(node.parent).delay;
    }
}

PICOSECONDS ROUTE_TREE::departure(int node) const
{
    const NODE& start = (*this)[node];
    return is_register(node) ? 0 : start.delay + m_workspace->graph().get_element(start.element).get_load_delay();
}

bool ROUTE_TREE::can_drive(int node, GID element) const
{
    const DYGR_ROUTE_ELEMENT& from = m_workspace->graph().get_element((*this)[node].element);
    const int room = from.get_fanout_limit() - (*this)[node].children;
    // The last child of a track is another track, so that a tree can always grow to one more tile.
    if (room == 1 && route_is_track(from))
        return route_is_track(m_workspace->graph().get_element(element));
    return room > 0 || from.is_clock_network();
}

int ROUTE_TREE::add(const ROUTE_PATH& path)
{
    int tip = path.start;
    for (GID element : path.elements) {
        const PICOSECONDS delay = departure(tip) + m_workspace->graph().get_element(element).get_base_delay();
        NODE& parent = at(tip);
        parent.delay += m_workspace->graph().get_element(parent.element).get_load_delay();
        ++parent.children;
        m_nodes.push_back({element, tip, RECORD_ID::NONE, delay, parent.source});

        ROUTE_CELL& cell = (*m_workspace)[element];
        ++cell.users;
        cell.node = tip = size() - 1;
    }
    return tip;
}

void ROUTE_TREE::remove_sinks(int pin, size_t count)
{
    at(pin).children -= static_cast<int32_t>(count);
    prune(pin);
}

void ROUTE_TREE::prune(int node)
{
    for (; node != DRIVER_PIN && at(node).is_new() && at(node).children == 0; node = at(node).parent) {
        const GID element = std::exchange(at(node).element, GID::NONE);
        --at(at(node).parent).children;
        --(*m_workspace)[element].users;
        m_has_gaps = true;
    }
}

void ROUTE_TREE::write(CDB_RE_ROUTING_MODIFIER& modifier)
{
    for (NODE& node : m_nodes) {
        if (!node.is_new() || node.children == 0)
            continue;
        const RECORD_ID parent = node.parent == NONE ? modifier.insert_source(m_driver) : at(node.parent).record;
        node.record = modifier.append_child(parent, node.element);
    }
}
