// Try, measure, revert. A move stands if the worst path through the registers that it leaves is better than that
// through the ones it took. Many paths are about as bad as the worst, so it takes a row of such moves to gain anything;
// in the end the design goes back to the last state that was a gain.
#include "platform/engines/rtm/retimer.h"

#include "platform/core/debug_channel.h"
#include "platform/core/settings.h"
#include "platform/engines/editor/vcm.h"
#include "platform/engines/rtm/moves.h"
#include "platform/engines/rtm/registers.h"
#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/fitcc_rdb_table.h"
#include "platform/fitter/rtm_env.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/timing/sta_slack_calculator.h"
#include "platform/timing/tdb_manager.h"

#include <algorithm>
#include <set>

namespace {

using ATOMS = std::vector<CDB_ATOM_NODE*>;
using HOME = RTM_REGISTER_HOME;

/// Paths this close to the worst of their clocks are worked on together.
constexpr PICOSECONDS CRITICAL_WINDOW = 60;
/// The other side of a register must be this much better before it is given a LUT.
constexpr PICOSECONDS LEAST_ROOM = 150;
constexpr PICOSECONDS LEAST_GAIN = 5;
/// New branches load their neighbours and the clock tree, which shifts paths that a move has nothing to do with.
constexpr PICOSECONDS ROUTING_NOISE = 15;
/// A hold violation that a detour mends.
constexpr PICOSECONDS REPAIRABLE_HOLD = 50;

/// A trial costs time in proportion to the design, so large designs get fewer.
constexpr size_t ATOM_TRIALS = 3'000'000;
constexpr size_t LEAST_TRIALS = 50;
constexpr size_t MOST_TRIALS = 2000;

const STA_SLACK_CALCULATOR l_slacks;

PICOSECONDS setup_slack_of(const auto* terminal)
{
    return l_slacks.get_worst_slack(terminal, STA_SCOPE::setup()).value_or(TIME_UNSET);
}

PICOSECONDS worst_slack_around(const ATOMS& registers)
{
    PICOSECONDS worst = TIME_UNSET;
    for (const CDB_ATOM_NODE* reg : registers)
        worst = std::min({worst, setup_slack_of(rtm_data_of(reg)), setup_slack_of(reg->get_single_oterm())});
    return worst;
}

/// By how much each pair of clocks misses setup.
class SHORTFALL {
public:
    SHORTFALL() : m_slacks(l_slacks.get_wns_map(STA_SCOPE::setup()))
    {
        std::erase_if(m_slacks, [](const auto& entry) { return entry.second >= 0; });
    }

    PICOSECONDS of(TDC_INCR_WNS_DOMAIN domain) const { return m_slacks.contains(domain) ? -m_slacks.at(domain) : 0; }

    PICOSECONDS total() const
    {
        PICOSECONDS sum = 0;
        for (const auto& [domain, slack] : m_slacks)
            sum -= slack;
        return sum;
    }

    bool is_within(const SHORTFALL& other, PICOSECONDS margin = 0) const
    {
        return std::ranges::all_of(m_slacks,
                                   [&](const auto& own) { return -own.second <= other.of(own.first) + margin; });
    }

private:
    STA_WNS_MAP m_slacks;
};

struct MOVE {
    PICOSECONDS slack;
    ATOM_ID id;
    CDB_ATOM_NODE* atom; ///< A register to move backward, or a LUT to move registers forward across.

    bool operator<(const MOVE& other) const { return std::pair(slack, id) < std::pair(other.slack, other.id); }
};

class RETIMER {
public:
    RETIMER(RTM_ENV& env, VCM_STATE state)
        : m_env(env),
          m_is_routed(state == VCM_STATE::ROUTED),
          m_editor(state),
          m_restrictions(*CDB_CHIP_DB_ENTRY::get()),
          m_moves(env, m_restrictions, !m_is_routed),
          m_best_state(m_editor.get_checkpoint_id())
    {
        const size_t trials = std::clamp(ATOM_TRIALS / env.get_atom_netlist()->size(), LEAST_TRIALS, MOST_TRIALS);
        m_max_trials = cfg_get_int_value("rtm_max_trials", static_cast<int>(trials));
        if (m_is_routed)
            m_hold_floor =
                std::min(worst_hold(), env.get_option(RTM_OPTION::HOLD_REPAIR_FOLLOWS) ? -REPAIRABLE_HOLD : 0);
    }

    ATOMS run()
    {
        AMM_ATOM_MOD_UTILITY& edits = *m_env.get_atom_mod_utility();
        const PICOSECONDS at_first = m_best.total();
        edits.set_reporting(false);
        while (has_trials_left() && run_round()) {
        }
        m_editor.restore_checkpoint(m_best_state);
        edits.set_reporting(true);

        const VCM_MODIFIED_ATOMS changes = m_editor.get_modified_atoms();
        for (const CDB_ATOM_NODE* atom : changes.deleted)
            edits.report(NETLIST_MOD_ACTION::DELETED, atom);
        for (const CDB_ATOM_NODE* atom : changes.created)
            edits.report(NETLIST_MOD_ACTION::CREATED, atom);
        MSG_DEBUG_CHANNEL::get("RTM").print(
            MSG_DEBUG_LEVEL, "Setup shortfall %d ps -> %d ps in %d of %d trials; %d atoms created, %d deleted",
            at_first, m_best.total(), m_trials, m_max_trials, changes.created.size(), changes.deleted.size());
        return changes.modified;
    }

private:
    static PICOSECONDS worst_hold() { return l_slacks.get_summary(STA_SCOPE::hold()).worst_slack.value_or(0); }

    bool has_trials_left() const
    {
        constexpr int PATIENCE_DIVISOR = 4;
        return m_trials < m_max_trials && m_trials - m_trials_at_best <= m_max_trials / PATIENCE_DIVISOR + 20;
    }

    /// Answers whether the design changed and still has something to gain.
    bool run_round()
    {
        bool has_moved = false;
        for (const MOVE& move : find_moves()) {
            if (!has_trials_left() || m_best.total() == 0)
                return false;
            if (move.atom->is_live())
                has_moved |= move.atom->is_ff() ? try_backward(move.atom) : try_forward(move.atom);
        }
        return has_moved;
    }

    /// The slack of the node if it lies on one of the worst paths of a failing pair of clocks.
    std::optional<PICOSECONDS> critical_slack_of(const TDB_NODE* node) const
    {
        std::optional<PICOSECONDS> worst;
        l_slacks.iterate_over_node_slacks(node, STA_SCOPE::setup(), [&](const STA_SLACK& slack) {
            if (slack.slack < 0 && slack.slack <= CRITICAL_WINDOW - m_present.of(slack.domain))
                worst = std::min(worst.value_or(0), slack.slack);
        });
        return worst;
    }

    std::optional<PICOSECONDS> critical_slack_of(const CDB_ATOM_ITERM* iterm) const
    {
        return critical_slack_of(m_timing.get_tdb_node_from_iterm(iterm));
    }

    std::set<MOVE> find_moves() const
    {
        std::set<MOVE> moves;
        const auto consider = [&](const CDB_ATOM_ITERM* iterm) {
            if (const std::optional<PICOSECONDS> slack = critical_slack_of(iterm))
                moves.insert({*slack, iterm->get_my_node()->get_id(), iterm->get_my_node()});
        };
        for (const CDB_ATOM_NODE* reg : m_env.get_atom_netlist()->modifiable_nodes()) {
            if (!reg->is_ff() || !rtm_data_of(reg) || !reg->get_single_oterm())
                continue;
            consider(rtm_data_of(reg));
            if (!critical_slack_of(m_timing.get_tdb_node_from_oterm(reg->get_single_oterm())))
                continue;
            for (const CDB_ATOM_ITERM* sink : rtm_fanout_of(reg))
                if (sink->get_my_node()->is_lcell())
                    consider(sink);
        }
        return moves;
    }

    bool try_backward(CDB_ATOM_NODE* reg)
    {
        const std::optional<PICOSECONDS> slack = critical_slack_of(rtm_data_of(reg));
        if (!slack || setup_slack_of(reg->get_single_oterm()) < *slack + LEAST_ROOM || !m_moves.can_move_backward(reg))
            return false;
        return try_each_home(reg, *slack, {HOME::FABRIC, HOME::LOGIC_ELEMENT},
                             [&](HOME home) { return m_moves.move_backward(reg, home); });
    }

    bool try_forward(CDB_ATOM_NODE* lut)
    {
        const std::optional<PICOSECONDS> slack =
            critical_slack_of(m_timing.get_tdb_node_from_oterm(lut->get_output_term_by_type(OUTPUT_PORT::COMBOUT)));
        const ATOMS cone = slack ? m_moves.find_forward_cone(lut) : ATOMS();
        if (cone.empty() || worst_slack_before(cone) < *slack + LEAST_ROOM)
            return false;
        return try_each_home(lut, *slack, {HOME::LOGIC_ELEMENT, HOME::FABRIC},
                             [&](HOME home) { return m_moves.move_forward(cone, home); });
    }

    /// That of the paths which end at the registers before the cone, and would have to go on through it.
    static PICOSECONDS worst_slack_before(const ATOMS& cone)
    {
        PICOSECONDS worst = TIME_UNSET;
        for (const CDB_ATOM_NODE* lut : cone)
            for (const CDB_ATOM_ITERM* input : lut->iterms())
                if (const CDB_ATOM_NODE* driver = rtm_driver_of(input); driver && driver->is_ff())
                    worst = std::min(worst, setup_slack_of(rtm_data_of(driver)));
        return worst;
    }

    /// A move that failed is tried again only when the slack that it is to mend has changed.
    bool try_each_home(const CDB_ATOM_NODE* atom, PICOSECONDS slack, std::array<HOME, 2> homes, const auto& edit)
    {
        const auto failure = m_failures.find(atom->get_id());
        if (failure != m_failures.end() && std::abs(failure->second - slack) <= ROUTING_NOISE)
            return false;
        for (const HOME home : homes) {
            if (!is_available(home))
                continue;
            ++m_trials;
            CHECKPOINT_GUARD rollback(m_editor);
            if (const ATOMS registers = edit(home); implement(registers) && accept(registers, slack)) {
                rollback.dismiss();
                return true;
            }
        }
        m_failures[atom->get_id()] = slack;
        return false;
    }

    bool is_available(HOME home) const
    {
        return home == HOME::FABRIC ? m_is_routed : !m_is_routed || m_env.get_option(RTM_OPTION::EXPAND_LABS);
    }

    bool implement(const ATOMS& registers)
    {
        if (std::ranges::any_of(registers, [this](auto* reg) { return m_restrictions.is_named_in_constraints(reg); }))
            return false;
        VCM_IMPLEMENT_ARGS args{.do_placement = true};
        for (const CDB_ATOM_NODE* atom : m_editor.get_pending_atoms())
            for (const CDB_ATOM_ITERM* iterm : atom->iterms())
                args.router_priority[iterm] = 1;
        return m_editor.implement(&args).is_ok();
    }

    bool accept(const ATOMS& registers, PICOSECONDS old_slack)
    {
        if (worst_slack_around(registers) < old_slack + LEAST_GAIN)
            return false;
        const SHORTFALL shortfall;
        if (!shortfall.is_within(m_best, m_is_routed ? ROUTING_NOISE : 0) ||
            (m_is_routed && worst_hold() < m_hold_floor))
            return false;

        m_present = shortfall;
        if (shortfall.is_within(m_best) &&
            (shortfall.total() + LEAST_GAIN <= m_best.total() || shortfall.total() == 0)) {
            m_best = shortfall;
            m_best_state = m_editor.get_checkpoint_id();
            m_trials_at_best = m_trials;
        }
        return true;
    }

    RTM_ENV& m_env;
    bool m_is_routed;
    VCM m_editor;
    TDB_NETLIST& m_timing = TDB_MANAGER::get()->get_or_create_tdb_netlist();
    RTM_RESTRICTIONS m_restrictions;
    RTM_MOVES m_moves;

    SHORTFALL m_present;
    SHORTFALL m_best = m_present;
    CHECKPOINT_ID m_best_state;
    PICOSECONDS m_hold_floor = 0;

    int m_trials = 0;
    int m_trials_at_best = 0;
    int m_max_trials = 0;
    std::map<ATOM_ID, PICOSECONDS> m_failures;
};

} // namespace

std::vector<CDB_ATOM_NODE*> rtm_retime(RTM_ENV& env, VCM_STATE state)
{
    return SHORTFALL().total() == 0 ? ATOMS() : RETIMER(env, state).run();
}
