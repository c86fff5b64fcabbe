#include "platform/fitter/hold_fixup.h"

#include "platform/engines/router/vodaz.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"
#include "platform/timing/sta_slack_calculator.h"

#include <unordered_set>

namespace {

// Covers the rounding between corners, and the load that other new branches take off a shared wire.
constexpr PICOSECONDS HOLD_MARGIN = 15;

CDB_PORT_ROLE role_of(const CDB_ATOM_ITERM* iterm)
{
    return iterm->get_definition()->role;
}

// How much delay the segment that ends at each input should gain.
class DELAY_PLAN {
public:
    explicit DELAY_PLAN(const CDB_ATOM_NETLIST& netlist)
    {
        for (CDB_ATOM_NODE* atom : netlist.nodes()) {
            for (CDB_ATOM_ITERM* iterm : atom->iterms()) {
                const CDB_PORT_ROLE role = role_of(iterm);
                if (atom->is_port() || (role != CDB_PORT_ROLE::COMBINATIONAL && role != CDB_PORT_ROLE::CLOCK))
                    plan_back_from(iterm);
            }
        }
    }

    PICOSECONDS extra_delay(const CDB_ATOM_ITERM* iterm) const
    {
        const auto found = m_extra.find(iterm);
        return found == m_extra.end() ? 0 : found->second;
    }

private:
    // In slow hot picoseconds of wire.
    PICOSECONDS missing_delay(const CDB_ATOM_ITERM* iterm) const
    {
        PICOSECONDS missing = 0;
        for (const TDB_CORNER corner : TDB_CORNERS) {
            const PICOSECONDS slack = m_slacks.get_worst_slack(iterm, STA_SCOPE::hold(corner)).value_or(0);
            if (slack < 0)
                missing = std::max(missing, -slack * 1000 / FDI_TIMING_MODEL::get_timing_model(corner).wire_permille +
                                                HOLD_MARGIN);
        }
        return missing;
    }

    bool can_absorb(const CDB_ATOM_ITERM* iterm, PICOSECONDS delay) const
    {
        const CDB_ATOM_NODE* atom = iterm->get_my_node();
        const bool is_routed = atom->is_route_register() || route_is_needed(iterm);
        const bool is_preserved = !atom->is_modifiable() && !iterm->get_source()->get_my_node()->is_modifiable();
        return is_routed && !is_preserved && !iterm->is_global() &&
               m_slacks.get_worst_slack(iterm, STA_SCOPE::setup()).value_or(TIME_UNSET) > delay;
    }

    void plan_back_from(CDB_ATOM_ITERM* endpoint)
    {
        std::vector<CDB_ATOM_ITERM*> pending{endpoint};
        while (!pending.empty()) {
            CDB_ATOM_ITERM* iterm = pending.back();
            pending.pop_back();
            const PICOSECONDS missing = iterm->get_source() ? missing_delay(iterm) : 0;
            if (missing == 0 || !m_visited.insert(iterm).second)
                continue;
            if (can_absorb(iterm, missing)) {
                m_extra[iterm] = missing;
                continue;
            }
            for (CDB_ATOM_ITERM* earlier : iterm->get_source()->get_my_node()->iterms())
                if (role_of(earlier) == CDB_PORT_ROLE::COMBINATIONAL)
                    pending.push_back(earlier);
        }
    }

    STA_SLACK_CALCULATOR m_slacks;
    std::unordered_set<const CDB_ATOM_ITERM*> m_visited;
    std::unordered_map<const CDB_ATOM_ITERM*, PICOSECONDS> m_extra;
};

// Empty when no segment of the connection has to grow. The others must not shrink.
std::vector<VODAZ::DELAY_BUDGET> budgets_for(const CDB_RE_ROUTING& routing, CDB_ATOM_ITERM* sink,
                                             const DELAY_PLAN& plan)
{
    const std::vector<CDB_ATOM_ITERM*> segments = route_segments_of(sink);
    if (std::none_of(segments.begin(), segments.end(), [&](const auto* end) { return plan.extra_delay(end) > 0; }))
        return {};
    const std::optional<std::vector<PICOSECONDS>> delays = route_segment_delays(routing, sink);
    std::vector<VODAZ::DELAY_BUDGET> budgets;
    for (size_t n = 0; delays && n < segments.size(); ++n)
        budgets.push_back({.min = (*delays)[n] + plan.extra_delay(segments[n])});
    return budgets;
}

} // namespace

std::vector<ATOM_ID> fmain_repair_hold_once(CDB_CHIP_DB_ENTRY& chip)
{
    const DELAY_PLAN plan(*chip.get_atom_netlist());
    VODAZ::DELAY_BUDGETS budgets;
    VODAZ::INCREMENTAL_ROUTER router(chip, {.place_fabric_registers = true, .delay_budgets = &budgets});
    std::vector<ATOM_ID> modified;
    for (const CDB_ATOM_NODE* atom : chip.get_atom_netlist()->nodes()) {
        for (CDB_ATOM_ITERM* sink : atom->iterms()) {
            if (!route_is_needed(sink))
                continue;
            if (auto wanted = budgets_for(chip.get_routing(), sink, plan); !wanted.empty()) {
                budgets[sink] = std::move(wanted);
                router.reroute_connection(sink);
                modified.push_back(atom->get_id());
            }
        }
    }
    if (modified.empty() || !router.route_all_new_connections().routing_succeeded())
        return {};
    router.commit();
    return modified;
}

bool fmain_hold_is_met()
{
    return STA_SLACK_CALCULATOR().get_summary(STA_SCOPE::hold()).failing_endpoints == 0;
}
