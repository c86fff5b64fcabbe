#include "platform/engines/router/route_net.h"

#include "platform/engines/router/clock_search.h"
#include "platform/engines/router/rcf_interface_wrapper.h"
#include "platform/engines/router/register_sites.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/port_map.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"

#include <algorithm>

namespace {

/// Without timing analysis, delay and wire count about alike.
constexpr float DEFAULT_CRITICALITY = 0.5F;
constexpr size_t FEW_CLOCK_SINKS = 16;

template <class TABLE>
const typename TABLE::mapped_type* look_up(const TABLE* table, const CDB_ATOM_ITERM* sink)
{
    if (!table)
        return nullptr;
    const auto found = table->find(sink);
    return found == table->end() ? nullptr : &found->second;
}

class NET_MAKER {
public:
    NET_MAKER(ROUTE_WORKSPACE& workspace, const VODAZ::IR_PARAMS& params) : m_workspace(workspace), m_params(params) {}

    ROUTE_NET make(const CDB_ATOM_OTERM* driver, std::span<const ROUTE_JOB* const> jobs)
    {
        std::vector<std::pair<GID, const ROUTE_JOB*>> by_pin;
        for (const ROUTE_JOB* job : jobs)
            by_pin.emplace_back(U2B2_PORT_MAP_DB::get_pin(job->sink), job);
        std::sort(by_pin.begin(), by_pin.end());

        ROUTE_NET net{ROUTE_TREE(m_workspace, driver)};
        for (const auto& [pin, job] : by_pin) {
            if (net.connections.empty() || net.connections.back().pin != pin)
                net.connections.push_back(make_connection(net, pin, *job));
            add_sink(net.connections.back(), job->sink);
        }
        load_tree(net);
        return net;
    }

private:
    /// A clock's tree is as large as the design, and a few new sinks need little of it.
    void load_tree(ROUTE_NET& net) const
    {
        const auto is_plain_clock = [](const ROUTE_CONNECTION& connection) {
            return connection.takes_clock_network && connection.registers.empty() && connection.vias.empty();
        };
        if (net.connections.size() > FEW_CLOCK_SINKS ||
            !std::all_of(net.connections.begin(), net.connections.end(), is_plain_clock)) {
            net.tree.load();
            return;
        }
        std::vector<GID> contacts;
        for (const ROUTE_CONNECTION& connection : net.connections)
            route_list_clock_contacts(m_workspace.chip().get_routing(), connection.pin, contacts);
        net.tree.load_ways_to(contacts);
    }

    bool must_be_passed(const CDB_ATOM_ITERM* data) const
    {
        return m_params.place_fabric_registers || data->get_my_node()->is_placed();
    }

    ROUTE_CONNECTION make_connection(ROUTE_NET& net, GID pin, const ROUTE_JOB& job)
    {
        ROUTE_CONNECTION connection{.pin = pin, .vias = job.vias, .criticality = DEFAULT_CRITICALITY};
        for (CDB_ATOM_ITERM* end : route_segments_of(job.sink)) {
            if (end == job.sink || !must_be_passed(end))
                continue;
            const auto [entry, is_new] = m_register_indices.try_emplace(end->get_my_node(), net.registers.size());
            if (is_new)
                net.registers.push_back(describe(end->get_my_node()));
            connection.registers.push_back(entry->second);
            if (!end->get_my_node()->is_placed())
                connection.vias.clear();
        }
        return connection;
    }

    ROUTE_REGISTER describe(CDB_ATOM_NODE* atom) const
    {
        if (atom->is_placed() && (!m_params.delay_budgets || !route_register_may_move(m_workspace.chip(), atom)))
            return {atom};
        const std::vector<CDB_ATOM_ITERM*> sinks = route_register_sinks(atom);
        const GID pin = U2B2_PORT_MAP_DB::get_pin(sinks.front());
        const bool feeds_one_pin = std::all_of(sinks.begin(), sinks.end(), [&](const CDB_ATOM_ITERM* sink) {
            return U2B2_PORT_MAP_DB::get_pin(sink) == pin;
        });
        if (!atom->is_placed())
            return {atom, ROUTE_REGISTER::SITE::FLOATING, feeds_one_pin};

        const CDB_RE_ROUTING& routing = m_workspace.chip().get_routing();
        const bool is_all_rerouted = !routing.is_used(atom->get_location_index());
        return {atom, is_all_rerouted ? ROUTE_REGISTER::SITE::MOVABLE : ROUTE_REGISTER::SITE::FIXED, feeds_one_pin};
    }

    void add_sink(ROUTE_CONNECTION& connection, CDB_ATOM_ITERM* sink) const
    {
        const int32_t priority = m_workspace.constraints().get_priority(m_params.router_priority, sink);
        connection.priority = connection.sinks.empty() ? priority : std::max(connection.priority, priority);
        connection.sinks.push_back(sink);
        connection.takes_clock_network |=
            route_takes_clock_network(m_workspace.graph(), connection.pin, sink->is_global());

        const std::vector<VODAZ::DELAY_BUDGET>* budgets = look_up(m_params.delay_budgets, sink);
        if (!budgets || budgets->empty() || connection.takes_clock_network)
            return;
        const std::vector<ROUTE_WINDOW> windows = windows_of(sink, *budgets);
        connection.windows.resize(connection.registers.size() + 1);
        for (size_t segment = 0; segment < std::min(windows.size(), connection.windows.size()); ++segment)
            connection.windows[segment].narrow(windows[segment]);
        connection.vias.clear();
    }

    std::vector<ROUTE_WINDOW> windows_of(CDB_ATOM_ITERM* sink, const std::vector<VODAZ::DELAY_BUDGET>& budgets) const
    {
        const std::vector<CDB_ATOM_ITERM*> ends = route_segments_of(sink);
        std::vector<ROUTE_WINDOW> windows;
        for (size_t segment = 0; segment < ends.size(); ++segment) {
            const size_t from_sink = ends.size() - segment;
            const ROUTE_WINDOW window =
                from_sink <= budgets.size() ? ROUTE_WINDOW(budgets[budgets.size() - from_sink]) : ROUTE_WINDOW();
            if (segment == 0 || must_be_passed(ends[segment - 1]))
                windows.push_back(window);
            else
                windows.back().extend(window);
        }
        return windows;
    }

    ROUTE_WORKSPACE& m_workspace;
    const VODAZ::IR_PARAMS& m_params;
    std::unordered_map<const CDB_ATOM_NODE*, size_t> m_register_indices;
};

/// Priority first; then nets that have been told where to run; then large nets, which have the least choice.
auto precedence_of(const ROUTE_NET& net)
{
    int32_t priority = std::numeric_limits<int32_t>::min();
    bool has_vias = false;
    for (const ROUTE_CONNECTION& connection : net.connections) {
        priority = std::max(priority, connection.priority);
        has_vias |= !connection.vias.empty();
    }
    return std::tuple(priority, has_vias, net.connections.size());
}

std::vector<ROUTE_NET> in_routing_order(std::vector<ROUTE_NET> nets)
{
    std::vector<std::pair<std::tuple<int32_t, bool, size_t>, ROUTE_NET*>> ranking;
    for (ROUTE_NET& net : nets)
        ranking.emplace_back(precedence_of(net), &net);
    std::stable_sort(ranking.begin(), ranking.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

    std::vector<ROUTE_NET> ordered;
    ordered.reserve(nets.size());
    for (const auto& entry : ranking)
        ordered.push_back(std::move(*entry.second));
    return ordered;
}

} // namespace

std::vector<ROUTE_NET> route_make_nets(ROUTE_WORKSPACE& workspace, std::span<const ROUTE_JOB> jobs,
                                       const VODAZ::IR_PARAMS& params)
{
    std::vector<const CDB_ATOM_OTERM*> drivers;
    std::unordered_map<const CDB_ATOM_OTERM*, std::vector<const ROUTE_JOB*>> jobs_by_driver;
    for (const ROUTE_JOB& job : jobs) {
        const auto [entry, is_new] = jobs_by_driver.try_emplace(route_driver_of(job.sink));
        if (is_new)
            drivers.push_back(entry->first);
        entry->second.push_back(&job);
    }

    NET_MAKER maker(workspace, params);
    std::vector<ROUTE_NET> nets;
    nets.reserve(drivers.size());
    for (const CDB_ATOM_OTERM* driver : drivers)
        nets.push_back(maker.make(driver, jobs_by_driver[driver]));
    return in_routing_order(std::move(nets));
}
