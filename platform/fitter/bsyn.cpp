#include "platform/fitter/bsyn.h"

#include "platform/core/debug_channel.h"
#include "platform/core/dynamic_library.h"
#include "platform/core/messages.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/core/stop_request.h"
#include "platform/engines/bsyn/bsyn_passes.h"
#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/cut_dev_hipi_util.h"
#include "platform/fitter/fitcc_atom_mod_drc.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/rtm_env.h"
#include "platform/routing/cdb_chip_db_entry.h"

namespace {

FITCC_ENV& env()
{
    return *FITCC_ENV::get_env();
}

bool may_change(const CDB_ATOM_NODE* atom)
{
    return env().get_atom_mod_drc()->atom_mod_allowed_for_operation(atom, ATOM_MOD_OPERATION::RESYNTHESIZE) &&
           !env().get_design()->get_atom_location_constraint(atom->get_id()).has_locked_constraint();
}

PICOSECONDS read_guard(const std::string& check)
{
    constexpr PICOSECONDS DEFAULT_GUARD = 100;
    const std::string key = "bsyn_remove_wirelut_" + check + "_guard";
    return cfg_is_on("set_" + key) ? cfg_get_int_value(key, DEFAULT_GUARD) : DEFAULT_GUARD;
}

int remove_wireluts(BSYN_SESSION& session)
{
    return bsyn_remove_wireluts(session, {read_guard("setup"), read_guard("hold")});
}

class POST_FIT_RTM_ENV final : public RTM_ENV {
public:
    CMP_FACADE* get_cmp() const override { return env().get_cmp(); }
    CDB_ATOM_NETLIST* get_atom_netlist() const override { return env().get_atom_netlist(); }
    AMM_ATOM_MOD_UTILITY* get_atom_mod_utility() const override { return m_amu.get(); }
    bool get_option(RTM_OPTION option) const override { return option != RTM_OPTION::HOLD_REPAIR_FOLLOWS; }
    bool copy_atom_location_constraints(const CDB_ATOM_NODE* from, CDB_ATOM_NODE* to) override
    {
        return env().get_design()->copy_atom_location_constraints(from, to);
    }

private:
    std::unique_ptr<AMM_ATOM_MOD_UTILITY> m_amu =
        env().create_atom_mod_utility_for_algorithm(ATOM_MOD_ALGORITHM::RETIMING);
};

int retime(BSYN_SESSION& session)
{
    if (!env().has_rtm_env() || !CUT_DEV_HIPI_UTIL::is_tessel_retimer_enabled())
        return 0;
    const THR_DRL_HANDLE library = thr_drl_load(RTM_LIBRARY);
    auto* const factory = library ? thr_drl_find_function<RTM_UTILITY_FACTORY>(library, RTM_FACTORY_NAME) : nullptr;
    if (!factory) {
        msg_warning("Post-fit retiming is skipped: {}", thr_drl_get_error());
        return 0;
    }
    POST_FIT_RTM_ENV rtm_env;
    return session.try_step([&] { return std::unique_ptr<RTM_UTILITY>(factory(&rtm_env))->run_retiming(); });
}

bool is_on_by_default(std::string_view key)
{
    return cfg_is_on(key, true);
}

// Naming tricks picks those alone; the fabric-register flow is all of them.
bool is_trick_chosen(std::string_view name)
{
    const std::string tricks = cfg_get_value("bsyn_post_route_hipi_tricks");
    return tricks.empty() ? cfg_get_int_value("bsyn_run_post_route_hipi_flow") > 0
                          : tricks.find(name) != std::string::npos;
}

struct PASS {
    std::string_view name;
    bool (*is_chosen)(std::string_view name);
    int (*run)(BSYN_SESSION&);
};

// Those that change the logic come before those that tune its layout.
constexpr PASS l_passes[] = {
    {"bsyn_irtm", is_on_by_default, retime},
    {"bsyn_wirelut_removal", is_on_by_default, remove_wireluts},
    {"bypass_remove", is_trick_chosen, bsyn_remove_bypassed_registers},
    {"bsyn_pr_resyn", is_on_by_default, bsyn_collapse_luts},
    {"pr_mdup", is_trick_chosen, bsyn_replace},
    {"bsyn_lut_rot", is_on_by_default, bsyn_rotate_lut_inputs},
    {"incr_route", is_trick_chosen, bsyn_reroute},
};

void run_pass(const PASS& pass)
{
    const GEN_PROFILE_SCOPE scope("BSYN", pass.name);
    BSYN_SESSION session(may_change);
    MSG_DEBUG_CHANNEL::get("FDRGN").print(MSG_DEBUG_LEVEL, "Post-fit synthesis pass %s kept %d edit(s)", pass.name,
                                          pass.run(session));
}

} // namespace

bool bsyn(BSYN_STRATEGY_TYPE strategy)
{
    if (!env().get_chip_db_entry()->has_routing_information()) {
        msg_warning("Post-fit synthesis is skipped: the design has no routing");
        return false;
    }
    for (const PASS& pass : l_passes) {
        // Every fit ends with the wire-LUT strategy, which mostly has nothing to do.
        const bool is_wanted = strategy == BSYN_STRATEGY_TYPE::POST_ROUTE
                                   ? pass.is_chosen(pass.name)
                                   : pass.run == remove_wireluts && pass.is_chosen(pass.name) &&
                                         !bsyn_find_critical_wireluts(read_guard("setup")).empty();
        if (is_wanted) {
            gen_stop_if_asked();
            run_pass(pass);
        }
    }
    return true;
}
