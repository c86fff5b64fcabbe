#include "platform/engines/rtm/repopulation.h"

#include "platform/core/debug_channel.h"
#include "platform/engines/router/register_sites.h"
#include "platform/engines/router/vodaz.h"
#include "platform/engines/rtm/dedicated_sites.h"
#include "platform/engines/rtm/registers.h"
#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/rtm_env.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/netlist/register_marks.h"
#include "platform/placement/block_legality.h"
#include "platform/placement/port_map.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"

#include <algorithm>

namespace {

using ATOMS = std::vector<CDB_ATOM_NODE*>;
using SINKS = std::vector<CDB_ATOM_ITERM*>;

bool is_waiting(const CDB_ATOM_NODE* atom)
{
    return atom->is_route_register() && !atom->is_placed();
}

/// Then it must not take a site yet: that might be the last one before the sink.
bool feeds_waiting_register(const CDB_ATOM_NODE* reg)
{
    return std::ranges::any_of(reg->get_single_oterm()->fanout(), is_waiting, &CDB_ATOM_ITERM::get_my_node);
}

/// The real sinks that an input stands for.
SINKS sinks_behind(CDB_ATOM_ITERM* iterm)
{
    return route_passes_through(iterm) ? route_register_sinks(iterm->get_my_node()) : SINKS{iterm};
}

class REPOPULATION {
public:
    explicit REPOPULATION(RTM_ENV& env) : m_env(env) {}

    bool run(ATOMS& copies)
    {
        const ATOMS waiting = find_waiting_from_sinks_up();
        if (!std::ranges::all_of(waiting, has_connection))
            return false;
        const bool are_lutrams_served = std::ranges::all_of(waiting, [this](auto* reg) { return serve_lutrams(reg); });
        for (CDB_ATOM_NODE* reg : waiting)
            if (!reg->is_placed() && !feeds_waiting_register(reg))
                try_present_route(reg);

        std::ranges::copy(m_copies, std::back_inserter(copies));
        return are_lutrams_served && route(waiting) && std::ranges::none_of(waiting, is_waiting);
    }

private:
    static bool has_connection(const CDB_ATOM_NODE* reg)
    {
        return rtm_data_of(reg) && route_driver_of(rtm_data_of(reg)) && !route_register_sinks(reg).empty();
    }

    ATOMS find_waiting_from_sinks_up() const
    {
        ATOMS waiting = m_env.get_atom_netlist()->nodes();
        std::erase_if(waiting, std::not_fn(is_waiting));
        std::ranges::stable_sort(waiting, std::greater(), [](const CDB_ATOM_NODE* reg) {
            return rtm_data_of(reg) ? route_segments_of(rtm_data_of(reg)).size() : 0;
        });
        return waiting;
    }

    CDB_ATOM_NODE* split_off(CDB_ATOM_NODE* reg, const SINKS& fanout)
    {
        CDB_ATOM_NODE* copy = m_copies.emplace_back(m_env.get_atom_mod_utility()->duplicate_atom(reg));
        m_env.copy_atom_location_constraints(reg, copy);
        for (CDB_ATOM_ITERM* iterm : fanout)
            iterm->connect_to(copy->get_single_oterm());
        return copy;
    }

    /// The data input of each LUTRAM gets a register of its own.
    bool serve_lutrams(CDB_ATOM_NODE* reg)
    {
        if (!is_retimer_locked(reg))
            return true;
        return std::ranges::all_of(reg->get_single_oterm()->fanout(), [&](CDB_ATOM_ITERM* sink) {
            if (!rtm_is_lutram_data(sink))
                return true;
            const bool is_shared = reg->get_single_oterm()->has_fanout_greater_than(1);
            CDB_ATOM_ITERM* branch = cdb_hier_get_first_iterm(sink);
            return rtm_place_before_pin(is_shared ? split_off(reg, {branch}) : reg, U2B2_PORT_MAP_DB::get_pin(sink));
        });
    }

    /// If this fails the register is left as it was, for the router.
    void try_present_route(CDB_ATOM_NODE* reg)
    {
        const CDB_JOURNAL::SESSION session;
        const CHECKPOINT_ID before = CDB_JOURNAL::get().get_checkpoint();
        const size_t copy_count = m_copies.size();
        const SINKS sinks = route_register_sinks(reg);
        if (place_on_each_branch(reg) && (m_copies.size() == copy_count || std::ranges::all_of(sinks, is_block_legal)))
            return;
        CDB_JOURNAL::get().restore(before);
        m_copies.resize(copy_count);
    }

    /// Copies are further signals for a block to take in.
    static bool is_block_legal(const CDB_ATOM_ITERM* sink)
    {
        return place_check_location(sink->get_my_node()->get_location_index()) == BLOCK_FAULT::NONE;
    }

    bool place_on_each_branch(CDB_ATOM_NODE* reg)
    {
        if (const GID site = route_find_site_on_route(m_chip, reg); site != GID::NONE) {
            reg->set_location_index(site);
            return true;
        }
        const std::vector<SINKS> branches = split_at_first_fork(rtm_fanout_of(reg));
        if (branches.size() < 2 || !reg->is_modifiable())
            return false;
        for (size_t branch = 1; branch < branches.size(); ++branch)
            if (!place_on_each_branch(split_off(reg, branches[branch])))
                return false;
        return place_on_each_branch(reg);
    }

    /// The inputs by the child of the record at which their routes part. Empty unless all are routed.
    std::vector<SINKS> split_at_first_fork(const SINKS& fanout) const
    {
        const CDB_RE_ROUTING& routing = m_chip.get_routing();
        std::vector<std::vector<RECORD_ID>> paths;
        for (CDB_ATOM_ITERM* iterm : fanout) {
            const SINKS sinks = sinks_behind(iterm);
            if (sinks.empty() || !route_is_complete(routing, sinks.front()))
                return {};
            paths.push_back(routing.path_to(routing.find(sinks.front())));
        }
        if (paths.size() < 2)
            return {};

        ptrdiff_t shared = std::ssize(paths.front()) - 1;
        for (const std::vector<RECORD_ID>& path : paths)
            shared = std::min(shared, std::ranges::mismatch(path, paths.front()).in1 - path.begin());
        std::vector<RECORD_ID> children;
        std::vector<SINKS> branches;
        for (size_t index = 0; index < fanout.size(); ++index) {
            const RECORD_ID child = paths[index][static_cast<size_t>(shared)];
            const auto branch = static_cast<size_t>(std::ranges::find(children, child) - children.begin());
            if (branch == children.size()) {
                children.push_back(child);
                branches.emplace_back();
            }
            branches[branch].push_back(fanout[index]);
        }
        return branches;
    }

    /// Routes the clocks, and makes new routes for the registers that found no site on their own.
    bool route(ATOMS registers) const
    {
        if (registers.empty())
            return true;
        VODAZ::INCREMENTAL_ROUTER router(m_chip, {.timing_driven = std::ranges::any_of(registers, is_waiting),
                                                  .place_fabric_registers = true,
                                                  .aggressive_routability = true});
        registers.insert(registers.end(), m_copies.begin(), m_copies.end());
        for (const CDB_ATOM_NODE* reg : registers) {
            for (CDB_ATOM_ITERM* sink : route_register_sinks(reg))
                router.add_connection(sink);
            if (rtm_clock_of(reg))
                router.add_connection(rtm_clock_of(reg));
        }
        for (CDB_ATOM_ITERM* sink : route_find_unrouted(m_chip.get_routing(), *m_env.get_atom_netlist()))
            router.add_connection(sink);
        const VODAZ::IR_RESULT result = router.route_all_new_connections();
        for (const CDB_ATOM_ITERM* sink : result.unrouted)
            MSG_DEBUG_CHANNEL::get("RTM").print(MSG_DEBUG_LEVEL, "No route to %s of %s", sink->get_wysiwyg_port_name(),
                                                sink->get_my_node()->get_string_hpath());
        if (result.routing_succeeded())
            router.commit();
        return result.routing_succeeded();
    }

    RTM_ENV& m_env;
    CDB_CHIP_DB_ENTRY& m_chip = *CDB_CHIP_DB_ENTRY::get();
    ATOMS m_copies;
};

} // namespace

bool rtm_repopulate(RTM_ENV& env, std::vector<CDB_ATOM_NODE*>& copies)
{
    return REPOPULATION(env).run(copies);
}
