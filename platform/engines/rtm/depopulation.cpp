#include "platform/engines/rtm/depopulation.h"

#include "platform/core/messages.h"
#include "platform/device/dev_device.h"
#include "platform/engines/rtm/registers.h"
#include "platform/engines/rtm/restrictions.h"
#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/fitcc_rdb_table.h"
#include "platform/fitter/rtm_env.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"

#include <algorithm>

namespace {

/// Each branch of a route may come to need a copy of the register.
constexpr size_t MAX_FANOUT = 8;
/// An ordinary route passes this many sites.
constexpr int MAX_REGISTERS_IN_A_ROW = 2;

class CANDIDATE_SEARCH {
public:
    std::vector<CDB_ATOM_NODE*> run(const CDB_ATOM_NETLIST& top)
    {
        std::vector<CDB_ATOM_NODE*> candidates;
        for (CDB_ATOM_NODE* atom : top.nodes()) {
            if (!suits_fabric(atom))
                continue;
            m_chosen.insert(atom);
            if (count_row_before(atom, 0) + 1 + count_row_behind(atom, 0) <= MAX_REGISTERS_IN_A_ROW)
                candidates.push_back(atom);
            else
                m_chosen.erase(atom);
        }
        return candidates;
    }

private:
    bool suits_fabric(const CDB_ATOM_NODE* atom) const
    {
        return atom->get_mode() == ATOM_MODE::ALE_FF && !atom->is_placed() &&
               m_restrictions.against_touching(atom).empty() && rtm_clock_of(atom)->is_global() &&
               atom->get_number_of_fanout() <= MAX_FANOUT && rtm_driver_of(rtm_data_of(atom))->needs_site();
    }

    bool is_in_fabric(const CDB_ATOM_NODE* atom) const
    {
        return atom && (atom->is_route_register() || m_chosen.contains(atom));
    }

    // Both stop counting beyond the limit, so a ring is a row that is too long.
    int count_row_before(const CDB_ATOM_NODE* reg, int count) const
    {
        const CDB_ATOM_NODE* driver = rtm_driver_of(rtm_data_of(reg));
        return count < MAX_REGISTERS_IN_A_ROW && is_in_fabric(driver) ? count_row_before(driver, count + 1) : count;
    }

    int count_row_behind(const CDB_ATOM_NODE* reg, int count) const
    {
        int longest = count;
        for (const CDB_ATOM_ITERM* sink : rtm_fanout_of(reg))
            if (count < MAX_REGISTERS_IN_A_ROW && is_in_fabric(sink->get_my_node()))
                longest = std::max(longest, count_row_behind(sink->get_my_node(), count + 1));
        return longest;
    }

    RTM_RESTRICTIONS m_restrictions{*CDB_CHIP_DB_ENTRY::get()};
    std::unordered_set<const CDB_ATOM_NODE*> m_chosen;
};

/// Empty when there is none.
std::string_view find_obstacle(const CDB_ATOM_NODE* reg)
{
    const CDB_ATOM_OTERM* driver = rtm_data_of(reg) ? route_driver_of(rtm_data_of(reg)) : nullptr;
    if (!CDB_CHIP_DB_ENTRY::get()->get_device().has_fabric_registers())
        return "the device has none";
    if (rtm_has_controls(reg))
        return "it has a clock enable or a clear";
    if (!driver || !reg->has_fanout())
        return "its data input is constant, or it drives nothing";
    if (driver->get_my_node() == reg)
        return "it would close a ring of Tessel-Registers";
    return {};
}

} // namespace

std::vector<CDB_ATOM_NODE*> rtm_find_depopulation_candidates(const RTM_ENV& env)
{
    return CANDIDATE_SEARCH().run(*env.get_atom_netlist());
}

bool rtm_depopulate(const RTM_ENV& env, const std::vector<CDB_ATOM_NODE*>& registers)
{
    CDB_RE_ROUTING_MODIFIER modifier(CDB_CHIP_DB_ENTRY::get()->get_routing(), "depopulation");
    bool ok = true;
    for (CDB_ATOM_NODE* reg : registers) {
        if (CUT_ATOM_UTIL::is_hipi_marked_reg(reg) || !reg->is_modifiable())
            continue;
        if (const std::string_view obstacle = find_obstacle(reg); !obstacle.empty()) {
            msg_error("Register {} cannot be a Tessel-Register: {}", reg->get_string_hpath(), obstacle);
            ok = false;
            continue;
        }
        modifier.erase_atom_routing(reg);
        rtm_move_into_fabric(reg);
        env.get_atom_mod_utility()->report(NETLIST_MOD_ACTION::MODIFIED, reg);
    }
    return ok;
}
