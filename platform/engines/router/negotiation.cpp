#include "platform/engines/router/negotiation.h"

#include "platform/core/stop_request.h"
#include "platform/engines/router/criticalities.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>
#include <optional>

namespace {

constexpr float FIRST_PRESSURE = 1;
constexpr float PRESSURE_GROWTH = 1.6F;
constexpr float HIGHEST_PRESSURE = 2'000;
/// Picoseconds that each user of a shared element adds to its price for good, in each pass.
constexpr float HISTORY_STEP = 15;
constexpr float RIVAL_HISTORY = 1'000;

/// Timing is analysed after the first passes only. Later ones move too few connections to matter.
constexpr int TIMED_PASSES = 4;
/// After these passes, the remains of a partial route no longer bind a congested connection.
constexpr int VIA_PASSES = 8;

constexpr int MOST_WINDOW_RETRIES = 5;
/// A detour that later branches have loaded by this much is searched anew, but not as often as one that is short.
constexpr int MOST_OVERSHOOT_RETRIES = 2;
constexpr PICOSECONDS MOST_OVERSHOOT = 50;

/// A connection is routed anew when it has become this critical, having been routed as less critical by this much.
constexpr float CRITICAL = 0.6F;
constexpr float CRITICALITY_RISE = 0.15F;

/// Tells when further passes are hopeless: when overuse has not fallen by a fifth for some time.
class PROGRESS {
public:
    explicit PROGRESS(std::span<const ROUTE_NET> nets)
    {
        int connections = 0;
        for (const ROUTE_NET& net : nets) {
            for (const ROUTE_CONNECTION& connection : net.connections) {
                ++connections;
                if (!connection.windows.empty())
                    m_short_patience = WINDOW_PATIENCE;
            }
        }
        m_much_overuse = MUCH_OVERUSE + connections / CONNECTIONS_PER_OVERUSE;
        m_some_overuse = SOME_OVERUSE + connections / CONNECTIONS_PER_SOME_OVERUSE;
    }

    bool has_stalled(int overuse)
    {
        // Much overuse that grows past where it last fell to, with nothing but sharing to settle, has met a lack of
        // tracks at once: each pass over it costs more than the last, and none of them helps.
        if (overuse > m_mark && overuse > m_much_overuse && m_short_patience == SHORT_PATIENCE)
            return true;
        if (overuse == 0 || overuse < m_mark - m_mark / 5) {
            m_mark = overuse == 0 ? std::numeric_limits<int>::max() : overuse;
            m_idle_passes = 0;
        }
        return ++m_idle_passes > patience_at(overuse);
    }

private:
    // Passes over little overuse are cheap, and the last few shared elements are often settled late, so those get
    // the most time. Overuse that stays above a few in a hundred connections has mostly met a lack of tracks, which
    // more passes do not make. Detours hold out until sharing costs more than missing their window.
    static constexpr int MUCH_OVERUSE = 200;
    static constexpr int CONNECTIONS_PER_OVERUSE = 50;
    static constexpr int SOME_OVERUSE = 20;
    static constexpr int CONNECTIONS_PER_SOME_OVERUSE = 100;
    static constexpr int SHORT_PATIENCE = 2;
    static constexpr int WINDOW_PATIENCE = 8;
    static constexpr int SOME_PATIENCE = 6;
    static constexpr int LONG_PATIENCE = 25;

    int patience_at(int overuse) const
    {
        if (overuse > m_much_overuse)
            return m_short_patience;
        return overuse > m_some_overuse ? std::max(m_short_patience, SOME_PATIENCE) : LONG_PATIENCE;
    }

    int m_much_overuse = 0;
    int m_some_overuse = 0;
    int m_short_patience = SHORT_PATIENCE;
    int m_mark = std::numeric_limits<int>::max();
    int m_idle_passes = 0;
};

void read_delays(const ROUTE_NET& net, ROUTE_CONNECTION& connection)
{
    connection.delays.resize(connection.registers.size() + 1);
    auto delay = connection.delays.rbegin();
    int node = net.tree.find(connection.pin);
    *delay = net.tree[node].delay;
    for (++delay; delay != connection.delays.rend(); node = net.tree[node].parent) {
        if (net.tree.is_register(node))
            *delay++ = net.tree[node].delay;
    }
}

/// Lets the registers at both ends of a segment look for better sites.
void loosen_registers(ROUTE_NET& net, const ROUTE_CONNECTION& connection, size_t segment)
{
    for (size_t end = segment == 0 ? 0 : segment - 1; end <= segment && end < connection.registers.size(); ++end) {
        ROUTE_REGISTER& route_register = net.registers[connection.registers[end]];
        if (route_register.site == ROUTE_REGISTER::SITE::MOVABLE)
            route_register.site = ROUTE_REGISTER::SITE::FLOATING;
        route_register.is_due = route_register.site == ROUTE_REGISTER::SITE::FLOATING;
    }
}

void retry_missed_windows(ROUTE_NET& net, ROUTE_CONNECTION& connection)
{
    if (connection.window_retries >= MOST_WINDOW_RETRIES)
        return;
    for (size_t segment = 0; segment < connection.windows.size(); ++segment) {
        const ROUTE_WINDOW& window = connection.windows[segment];
        const PICOSECONDS delay = connection.delays[segment];
        const bool is_short = delay < window.min();
        // A route that is too slow is retried once: as the fastest there is.
        if (is_short || (window.is_violated_by(delay) && connection.window_retries == 0)) {
            connection.is_due = true;
            loosen_registers(net, connection, segment);
        }
        if (connection.is_detoured && window.has_min() && delay > window.min() + MOST_OVERSHOOT)
            connection.is_due |= connection.window_retries < MOST_OVERSHOOT_RETRIES;
    }
    connection.window_retries += connection.is_due;
    net.is_due |= connection.is_due;
}

/// A register comes off its site only when all of its sinks are ripped up.
void mark_sinks_of_due_registers(ROUTE_NET& net)
{
    for (ROUTE_CONNECTION& connection : net.connections) {
        for (size_t index : connection.registers)
            connection.is_due |= net.registers[index].is_due;
    }
    for (ROUTE_REGISTER& route_register : net.registers)
        route_register.is_due = false;
}

bool goes_first(const ROUTE_CONNECTION* a, const ROUTE_CONNECTION* b)
{
    return std::tuple(a->priority, !a->vias.empty(), a->criticality) >
           std::tuple(b->priority, !b->vias.empty(), b->criticality);
}

} // namespace

ROUTE_NEGOTIATION::ROUTE_NEGOTIATION(CDB_CHIP_DB_ENTRY& chip, std::span<const ROUTE_JOB> jobs,
                                     const VODAZ::IR_PARAMS& params, ROUTE_WORKSPACE::OBSTACLES obstacles)
    : m_chip(chip),
      m_is_timing_driven(params.timing_driven),
      m_most_passes(params.most_passes),
      m_workspace(chip, obstacles),
      m_router(m_workspace),
      m_nets(route_make_nets(m_workspace, jobs, params)),
      m_on_pass(params.on_pass),
      m_on_end(params.on_negotiation_end),
      m_on_progress(params.on_progress)
{
    for (const ROUTE_NET& net : m_nets)
        m_connections += static_cast<int>(net.connections.size());
}

VODAZ::IR_FAILURE ROUTE_NEGOTIATION::run()
{
    if (const std::optional<VODAZ::IR_NEGOTIATION_END> end = negotiate())
        legalize(*end);
    for (const ROUTE_NET& net : m_nets) {
        for (const ROUTE_CONNECTION& connection : net.connections) {
            if (!connection.is_routed)
                return connection.failure;
        }
    }
    return VODAZ::IR_FAILURE::NONE;
}

std::optional<VODAZ::IR_NEGOTIATION_END> ROUTE_NEGOTIATION::negotiate()
{
    std::optional<ROUTE_CRITICALITIES> criticalities;
    if (m_is_timing_driven)
        criticalities.emplace(m_nets);

    PROGRESS progress(m_nets);
    float pressure = FIRST_PRESSURE;
    for (m_pass = 0; m_pass < m_most_passes; ++m_pass) {
        m_workspace.set_pressure(pressure);
        m_connections_left = m_connections;
        // A pass of a large design can take a minute. The routes are the workspace's until they are written, so a stop
        // between two nets leaves the design as it was.
        for (ROUTE_NET& net : m_nets) {
            gen_stop_if_asked();
            improve(net);
        }
        if (criticalities && m_pass < TIMED_PASSES) {
            criticalities->update();
            revisit_newly_critical();
        }

        const int overuse = count_overuse_and_add_history();
        if (overuse == 0 && std::none_of(m_nets.begin(), m_nets.end(), [](const ROUTE_NET& net) { return net.is_due; }))
            return std::nullopt;
        if (progress.has_stalled(overuse)) {
            if (!give_up_congested_windows())
                return VODAZ::IR_NEGOTIATION_END{.passes = m_pass + 1, .overused_elements = m_overuse};
            progress = PROGRESS(m_nets);
        }
        pressure = std::min(pressure * PRESSURE_GROWTH, HIGHEST_PRESSURE);
    }
    return VODAZ::IR_NEGOTIATION_END{.passes = m_pass, .reached_pass_limit = true, .overused_elements = m_overuse};
}

void ROUTE_NEGOTIATION::improve(ROUTE_NET& net)
{
    // Those that are not due are looked at as soon as their net is.
    const int left_after = m_connections_left - static_cast<int>(net.connections.size());
    if (!net.is_due && !is_congested(net)) {
        m_connections_left = left_after;
        return;
    }
    net.tree.activate();
    mark_congested_connections(net);
    mark_sinks_of_due_registers(net);
    route_due_connections(net);
    m_connections_left = left_after;

    net.tree.update_delays();
    for (ROUTE_CONNECTION& connection : net.connections) {
        if (connection.is_routed) {
            read_delays(net, connection);
            retry_missed_windows(net, connection);
        }
    }
}

bool ROUTE_NEGOTIATION::is_congested(const ROUTE_NET& net)
{
    const std::span<const ROUTE_TREE::NODE> nodes = net.tree.nodes();
    return std::any_of(nodes.begin(), nodes.end(), [this](const ROUTE_TREE::NODE& node) {
        return node.is_new() && m_workspace[node.element].users > 1;
    });
}

bool ROUTE_NEGOTIATION::is_congested(const ROUTE_NET& net, const ROUTE_CONNECTION& connection)
{
    int node = connection.is_routed ? net.tree.find(connection.pin) : ROUTE_TREE::NONE;
    while (node != ROUTE_TREE::NONE && m_workspace[net.tree[node].element].users <= 1)
        node = net.tree[node].parent;
    return node != ROUTE_TREE::NONE;
}

void ROUTE_NEGOTIATION::mark_congested_connections(ROUTE_NET& net)
{
    for (ROUTE_CONNECTION& connection : net.connections) {
        if (!is_congested(net, connection))
            continue;
        connection.is_due = true;
        if (m_pass >= VIA_PASSES)
            connection.vias.clear();
    }
}

void ROUTE_NEGOTIATION::route_due_connections(ROUTE_NET& net)
{
    std::vector<ROUTE_CONNECTION*> due;
    for (ROUTE_CONNECTION& connection : net.connections) {
        if (std::exchange(connection.is_due, false)) {
            m_router.rip_up(net, connection);
            due.push_back(&connection);
        }
    }
    net.is_due = false;
    std::stable_sort(due.begin(), due.end(), goes_first);
    for (ROUTE_CONNECTION* connection : due) {
        m_router.route(net, *connection);
        --m_connections_left;
        tell_progress();
    }
}

void ROUTE_NEGOTIATION::tell_progress() const
{
    if (m_on_progress)
        m_on_progress(m_connections_left);
}

int ROUTE_NEGOTIATION::count_overuse_and_add_history()
{
    int overuse = 0;
    std::vector<GID> shared;
    for (const ROUTE_NET& net : m_nets) {
        for (const ROUTE_TREE::NODE& node : net.tree.nodes()) {
            if (node.is_new() && m_workspace[node.element].users > 1) {
                m_workspace[node.element].history += HISTORY_STEP;
                ++overuse;
                shared.push_back(node.element);
            }
        }
    }
    std::ranges::sort(shared);
    m_overuse = static_cast<int>(std::unique(shared.begin(), shared.end()) - shared.begin());
    if (m_on_pass)
        m_on_pass(m_overuse);
    return overuse;
}

void ROUTE_NEGOTIATION::revisit_newly_critical()
{
    for (ROUTE_NET& net : m_nets) {
        for (ROUTE_CONNECTION& connection : net.connections) {
            if (connection.is_routed && connection.criticality >= CRITICAL &&
                connection.criticality >= connection.routed_criticality + CRITICALITY_RISE)
                net.is_due = connection.is_due = true;
        }
    }
}

/// A window is best effort, and must not cost any connection its route. Tells whether there were any.
bool ROUTE_NEGOTIATION::give_up_congested_windows()
{
    bool has_given_up = false;
    for (ROUTE_NET& net : m_nets) {
        net.tree.activate();
        for (ROUTE_CONNECTION& connection : net.connections) {
            if (!connection.windows.empty() && is_congested(net, connection)) {
                connection.windows.clear();
                connection.window_retries = 0;
                has_given_up = true;
            }
        }
    }
    return has_given_up;
}

/// Negotiation has failed. The nets of least precedence give way, and get what is still free.
void ROUTE_NEGOTIATION::legalize(VODAZ::IR_NEGOTIATION_END end)
{
    for (auto net = m_nets.rbegin(); net != m_nets.rend(); ++net) {
        net->tree.activate();
        mark_congested_connections(*net);
        for (ROUTE_CONNECTION& connection : net->connections) {
            if (connection.is_due) {
                m_router.rip_up(*net, connection);
                ++end.connections_to_reroute;
            }
        }
    }
    m_end = end;
    if (m_on_end)
        m_on_end(end);
    m_connections_left = end.connections_to_reroute;
    m_workspace.forbid_sharing();
    for (ROUTE_NET& net : m_nets) {
        gen_stop_if_asked();
        net.tree.activate();
        route_due_connections(net);
    }
}

void ROUTE_NEGOTIATION::write()
{
    CDB_RE_ROUTING_MODIFIER modifier(m_chip.get_routing(), "router");
    for (ROUTE_NET& net : m_nets) {
        net.tree.write(modifier);
        for (const ROUTE_CONNECTION& connection : net.connections) {
            if (!connection.is_routed)
                continue;
            for (const CDB_ATOM_ITERM* sink : connection.sinks)
                modifier.insert_sink(m_chip.get_routing().find(connection.pin), sink);
        }
    }
}

std::vector<GID> ROUTE_NEGOTIATION::find_obstacles(std::span<const ROUTE_JOB> rivals)
{
    const CDB_RE_ROUTING& routing = m_chip.get_routing();
    for (const ROUTE_JOB& rival : rivals) {
        for (RECORD_ID record : routing.path_to(routing.find(rival.sink))) {
            if (routing.is_element(record))
                m_workspace[routing.get_gid(record)].history = RIVAL_HISTORY;
        }
    }

    m_workspace.set_pressure(HIGHEST_PRESSURE);
    m_connections_left = m_connections;
    std::vector<GID> obstacles;
    for (ROUTE_NET& net : m_nets) {
        improve(net);
        for (const ROUTE_TREE::NODE& node : net.tree.nodes()) {
            if (node.is_new() && routing.is_used(node.element))
                obstacles.push_back(node.element);
        }
    }
    return obstacles;
}
