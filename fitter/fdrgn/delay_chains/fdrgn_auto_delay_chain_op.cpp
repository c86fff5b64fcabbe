#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/delay_chains/fdrgn_delay_chain_op.h"
#include "platform/core/settings.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/fsac_delay_chain_util.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/assignments.h"
#include "platform/timing/sta_slack_calculator.h"

using UTIL = FSAC_DELAY_CHAIN_UTIL_BODY;

namespace {

/// Over all corners; TIME_UNSET where nothing is required.
struct PIN_SLACKS {
    PICOSECONDS setup;
    PICOSECONDS hold;

    explicit PIN_SLACKS(const CDB_ATOM_NODE* pad)
    {
        const STA_SLACK_CALCULATOR slacks;
        const CDB_ATOM_OTERM* output = pad->get_output_term_by_type(OUTPUT_PORT::PADOUT);
        setup = slacks.get_worst_slack(output, STA_SCOPE::setup()).value_or(TIME_UNSET);
        hold = slacks.get_worst_slack(output, STA_SCOPE::hold()).value_or(TIME_UNSET);
    }

    PICOSECONDS worse() const { return std::min(setup, hold); }
};

/// Each step takes from setup what it gives to hold, so the best setting lies where the two cross.
int find_best_setting(CDB_ATOM_NODE* pad, const FSAC_DELAY_CHAIN& chain)
{
    const auto slacks_at = [&](int setting) {
        UTIL::set_setting(pad, chain, setting);
        return PIN_SLACKS(pad);
    };
    const ACF_INTEGER_RANGE range = *acf_get_integer_range_for_variable(chain.assignment);
    int crossing = range.min;
    for (int last = range.max; crossing < last;) {
        const int middle = (crossing + last) / 2;
        if (const PIN_SLACKS slacks = slacks_at(middle); slacks.hold < slacks.setup)
            crossing = middle + 1;
        else
            last = middle;
    }
    return crossing > range.min && slacks_at(crossing - 1).worse() >= slacks_at(crossing).worse() ? crossing - 1
                                                                                                  : crossing;
}

} // namespace

bool FDRGN_AUTO_DELAY_CHAIN_OP::work() const
{
    const bool print_debug = cfg_is_on("fdrgn_print_auto_delay_chain_debug_msg");
    for (const auto& [port, pad] : UTIL::get_pins(*m_env->get_atom_netlist())) {
        for (const FSAC_DELAY_CHAIN& chain : UTIL::get_chains()) {
            if (!chain.delays_data || !UTIL::is_used(pad, chain) || UTIL::is_user_set(pad, chain))
                continue;
            // At the shortest setting, failing setup alone leaves nothing to try.
            const PIN_SLACKS before(pad);
            if (before.worse() >= 0 || (before.setup <= before.hold && pad->get_parameter(chain.parameter) == 0))
                continue;
            const int setting = find_best_setting(pad, chain);
            UTIL::set_setting(pad, chain, setting);
            m_env->indicate_that_atom_netlist_is_modified(pad->get_id());
            if (print_debug)
                fdrgn_debug_print("%s of pin %s is set to %d: worst slack %d -> %d", enum_name(chain.assignment),
                                  port->get_string_hpath(), setting, before.worse(), PIN_SLACKS(pad).worse());
        }
    }
    return true;
}

bool fdrgn_auto_delay_chain_work(FITCC_ENV* env)
{
    return FDRGN_AUTO_DELAY_CHAIN_OP(env).work();
}
