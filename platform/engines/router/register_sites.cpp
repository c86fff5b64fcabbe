#include "platform/engines/router/register_sites.h"

#include "platform/device/dygr_route_info.h"
#include "platform/device/fdi_timing_model.h"
#include "platform/engines/router/rcf_interface_wrapper.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/register_marks.h"
#include "platform/placement/block_legality.h"
#include "platform/placement/place_db.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"

#include <algorithm>

namespace {

bool can_get_clock(const CDB_CHIP_DB_ENTRY& chip, const CDB_ATOM_NODE* route_register, GID site)
{
    const CDB_RE_ROUTING& routing = chip.get_routing();
    const GID pulse_mux = routing.get_dygr_route_info().get_hipi_pulse_mux(site);
    const RECORD_ID record = routing.find(pulse_mux);
    if (record == RECORD_ID::NONE)
        return !rcf_drl_get_rcf_wrapper_ptr()->is_excluded(chip, pulse_mux);
    const CDB_ATOM_ITERM* clock = route_register->get_input_term_by_type(INPUT_PORT::CLK);
    const CDB_ATOM_OTERM* driver = clock ? route_driver_of(clock) : nullptr;
    // Behind a pulse generator the mux is in another tree than the clock's, and suits its registers only.
    return !driver || routing.get_root(record) == routing.find(driver);
}

size_t count_sinks(const CDB_RE_ROUTING& routing, RECORD_ID record)
{
    const std::vector<RECORD_ID> leaves = routing.leaves(record);
    return static_cast<size_t>(
        std::count_if(leaves.begin(), leaves.end(), [&](RECORD_ID leaf) { return routing.is_sink(leaf); }));
}

/// The lowest record that all the sinks hang under; NONE unless all are routed.
RECORD_ID find_fork(const CDB_RE_ROUTING& routing, const std::vector<CDB_ATOM_ITERM*>& sinks)
{
    RECORD_ID fork = RECORD_ID::NONE;
    for (const CDB_ATOM_ITERM* sink : sinks) {
        if (!route_is_complete(routing, sink))
            return RECORD_ID::NONE;
        const RECORD_ID pin = routing.get_parent(routing.find(sink));
        fork = fork == RECORD_ID::NONE ? pin : routing.get_common_ancestor(fork, pin);
    }
    return fork;
}

/// The elements from the placed register before it, or the driver, to the one behind it, or the fork of its sinks.
std::vector<RECORD_ID> stretch_around(const CDB_RE_ROUTING& routing, RECORD_ID fork,
                                      const std::vector<CDB_ATOM_ITERM*>& segments_before)
{
    std::vector<RECORD_ID> stretch;
    for (RECORD_ID record : routing.path_to(fork)) {
        const CDB_ATOM_NODE* met = routing.get_register(record);
        if (!met) {
            if (routing.is_element(record))
                stretch.push_back(record);
        } else if (std::any_of(segments_before.begin(), segments_before.end(),
                               [&](const CDB_ATOM_ITERM* end) { return end->get_my_node() == met; })) {
            stretch.clear();
        } else {
            break;
        }
    }
    return stretch;
}

/// The unplaced registers right before it: all of them, and those that feed nothing else and so need its sites.
std::pair<size_t, size_t> count_waiting(const std::vector<CDB_ATOM_ITERM*>& segments_before)
{
    size_t waiting = 0;
    size_t rivals = 0;
    for (size_t end = segments_before.size() - 1; end > 0; --end, ++waiting) {
        const CDB_ATOM_OTERM* source = segments_before[end]->get_source();
        if (source->get_my_node()->is_placed())
            break;
        if (rivals == waiting && !source->has_fanout_greater_than(1))
            ++rivals;
    }
    return {waiting, rivals};
}

} // namespace

std::vector<CDB_ATOM_ITERM*> route_register_sinks(const CDB_ATOM_NODE* route_register)
{
    const CDB_ATOM_OTERM* output = route_register->get_single_oterm();
    std::vector<CDB_ATOM_ITERM*> sinks = output ? route_sinks_of(output) : std::vector<CDB_ATOM_ITERM*>();
    std::erase_if(sinks, [](const CDB_ATOM_ITERM* sink) { return !route_is_needed(sink); });
    return sinks;
}

bool route_register_may_move(const CDB_CHIP_DB_ENTRY& chip, const CDB_ATOM_NODE* route_register)
{
    return route_register->is_modifiable() && !is_retimer_locked(route_register) &&
           !chip.get_constraints().get(route_register->get_id()).has_locked_constraint();
}

bool route_site_suits(const CDB_CHIP_DB_ENTRY& chip, CDB_ATOM_NODE* route_register, GID element)
{
    return chip.get_routing().get_dygr_route_info().get_element(element).is_hipi_site() &&
           can_get_clock(chip, route_register, element) &&
           chip.get_constraints().allows(route_register->get_id(), element) &&
           place_check_move(route_register, element) == BLOCK_FAULT::NONE;
}

GID route_find_site_on_route(const CDB_CHIP_DB_ENTRY& chip, CDB_ATOM_NODE* route_register)
{
    const CDB_RE_ROUTING& routing = chip.get_routing();
    const std::vector<CDB_ATOM_ITERM*> sinks = route_register_sinks(route_register);
    const RECORD_ID fork = find_fork(routing, sinks);
    if (fork == RECORD_ID::NONE)
        return GID::NONE;

    const std::vector<CDB_ATOM_ITERM*> before =
        route_segments_of(route_register->get_input_term_by_type(INPUT_PORT::D));
    const std::vector<RECORD_ID> stretch = stretch_around(routing, fork, before);
    // From the bottom up, each with the delay that follows it.
    std::vector<std::pair<GID, PICOSECONDS>> sites;
    PICOSECONDS delay = 0;
    bool is_own = true;
    for (auto record = stretch.rbegin(); record != stretch.rend(); ++record) {
        const GID element = routing.get_gid(*record);
        const int children = routing.get_child_count(*record);
        is_own = is_own && (children == 1 || count_sinks(routing, *record) == sinks.size());
        if (is_own && route_site_suits(chip, route_register, element))
            sites.emplace_back(element, delay);
        delay += fdi_element_delay(routing.get_dygr_route_info().get_element(element), children);
    }

    const auto [waiting, rivals] = count_waiting(before);
    if (sites.size() <= rivals)
        return GID::NONE;
    sites.resize(sites.size() - rivals);
    const PICOSECONDS share = delay / static_cast<PICOSECONDS>(waiting + 2);
    const auto is_nearer = [&](const auto& a, const auto& b) {
        return std::abs(a.second - share) < std::abs(b.second - share);
    };
    return std::min_element(sites.begin(), sites.end(), is_nearer)->first;
}
