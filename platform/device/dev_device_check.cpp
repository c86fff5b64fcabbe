#include "platform/device/dev_device.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

bool holds(std::span<const GID> gids, GID gid)
{
    return std::find(gids.begin(), gids.end(), gid) != gids.end();
}

class DEVICE_CHECK {
public:
    explicit DEVICE_CHECK(const DEV_DEVICE& device) : m_device(device), m_graph(device.get_route_info()) {}

    std::vector<std::string> run()
    {
        for (size_t index = 0; index < m_device.get_place_info().size(); ++index)
            check_name(block_gid(index));
        for (size_t index = 0; index < m_graph.size(); ++index) {
            check_name(routing_gid(index));
            check_edges(routing_gid(index));
        }
        check_reachability();
        return std::move(m_faults);
    }

private:
    void report(GID gid, std::string_view fault)
    {
        m_faults.push_back(fmt::format("{} {}", m_device.get_location_name(gid), fault));
    }

    void check_name(GID gid)
    {
        const std::optional<DEV_LOCATION> location = DEV_LOCATION::parse(m_device.get_location_name(gid));
        if (!location || m_device.get_gid(*location) != gid)
            report(gid, "is not what its name resolves to");
    }

    void check_edges(GID gid)
    {
        const std::span<const GID> fanout = m_graph.fanout_gids(gid);
        if (std::adjacent_find(fanout.begin(), fanout.end(), std::greater_equal()) != fanout.end())
            report(gid, "lists its fan-out out of order, or an element twice");
        for (const GID target : fanout)
            if (!holds(m_graph.fanin_gids(target), gid))
                report(gid, "is missing from the fan-in of " + m_graph.get_name(target));
        for (const GID source : m_graph.fanin_gids(gid))
            if (!std::ranges::binary_search(m_graph.fanout_gids(source), gid))
                report(gid, "is missing from the fan-out of " + m_graph.get_name(source));
    }

    template <typename NEIGHBOURS>
    std::vector<bool> flood(GID start, NEIGHBOURS neighbours) const
    {
        std::vector<bool> reached(m_graph.size());
        std::vector<GID> pending{start};
        while (!pending.empty()) {
            const GID gid = pending.back();
            pending.pop_back();
            for (const GID next : neighbours(gid)) {
                if (!reached[index_of(next)])
                    pending.push_back(next);
                reached[index_of(next)] = true;
            }
        }
        return reached;
    }

    // If every output reaches one hub, and the hub every input, then every output reaches every input.
    void check_reachability()
    {
        const GID hub = m_graph.fanin_gids(m_graph.get_global_clock_roots().front()).front();
        const std::vector<bool> after_hub = flood(hub, [this](GID gid) { return m_graph.fanout_gids(gid); });
        const std::vector<bool> before_hub = flood(hub, [this](GID gid) { return m_graph.fanin_gids(gid); });

        for (size_t index = 0; index < m_graph.size(); ++index) {
            const GID gid = routing_gid(index);
            const std::optional<DYGR_BLOCK_PORT> port = m_graph.decode_block_port(gid);
            if (!port && m_graph.get_dev_element_from_gid(gid) != DEVICE_ELEMENT::HIPI_CLOCK_PIN)
                continue;
            const bool is_output = port && port->is_output;
            if (!(is_output ? m_graph.fanin_gids(gid) : m_graph.fanout_gids(gid)).empty())
                report(gid, "is a pin, but a route could pass through it");
            if (port && (port->pin == BLOCK_PIN::DEDICATED_INPUT || port->pin == BLOCK_PIN::DEDICATED_OUTPUT))
                continue;
            if (!(is_output ? before_hub : after_hub)[index])
                report(gid, is_output ? "does not reach every input" : "is not reached by every output");
        }
    }

    const DEV_DEVICE& m_device;
    const DYGR_ROUTE_INFO& m_graph;
    std::vector<std::string> m_faults;
};

} // namespace

std::vector<std::string> DEV_DEVICE::check() const
{
    return DEVICE_CHECK(*this).run();
}
