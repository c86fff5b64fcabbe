#include "fitter/fdrgn/stages/fdrgn_rtm_env.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/retiming/fdrgn_retimer.h"
#include "platform/core/dynamic_library.h"
#include "platform/core/internal_error.h"
#include "platform/core/settings.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/timing/tdb_manager.h"

namespace {

// The library stays loaded for the rest of the process.
RTM_UTILITY_FACTORY* load_factory()
{
    const THR_DRL_HANDLE library = thr_drl_load(RTM_LIBRARY);
    return library ? thr_drl_find_function<RTM_UTILITY_FACTORY>(library, RTM_FACTORY_NAME) : nullptr;
}

} // namespace

std::unique_ptr<RTM_UTILITY> FDRGN_RTM_ENV::create_rtm_utility(FITCC_RDB_TABLE* table)
{
    const FITCC_ENV* env = FITCC_ENV::get_env();
    MSG_ASSERT(env);
    m_cmp = env->get_cmp();
    m_atom_netlist = env->get_atom_netlist();
    m_amu = env->create_atom_mod_utility_for_algorithm(ATOM_MOD_ALGORITHM::RETIMING, table);
    m_design = env->get_design();
    MSG_ASSERT(m_cmp);
    MSG_ASSERT(m_atom_netlist);
    MSG_ASSERT(m_amu);
    MSG_ASSERT(m_design);

    static RTM_UTILITY_FACTORY* const factory = load_factory();
    MSG_ASSERT_TEXT(factory, thr_drl_get_error());
    std::unique_ptr<RTM_UTILITY> rtm_util(factory(this));
    MSG_ASSERT(rtm_util);
    return rtm_util;
}

bool FDRGN_RTM_ENV::get_option(RTM_OPTION option) const
{
    const auto index = static_cast<size_t>(option);
    return index < m_options.size() && m_options[index];
}

bool FDRGN_RTM_ENV::copy_atom_location_constraints(const CDB_ATOM_NODE* from, CDB_ATOM_NODE* to)
{
    return m_design->copy_atom_location_constraints(from, to);
}

bool fdrgn_retime_early_and_depopulate(FITCC_ENV* env)
{
    return FDRGN_RETIMER::run_prefit_early_retiming_flow(env) &&
           (cfg_is_on("skip_early_depop", true) ||
            FDRGN_RETIMER::depopulate_netlist_for_retiming_flow(env->get_cmp(), env));
}

std::vector<TDB_CORNER> fdrgn_get_retimer_timing_models()
{
    std::vector<TDB_CORNER> models;
    FDRGN_RTM_ENV().create_rtm_utility()->get_timing_models(models);
    fdrgn_debug_print(models.empty() ? "No retimer timing models defined" : "Retimer timing models:");
    for (const TDB_CORNER model : models)
        fdrgn_debug_print("    %s", FDI_TIMING_MODEL::get_timing_model(model).name);
    return models;
}

FITCC_TDC_UTILITY* fdrgn_request_retimer_timing(FITCC_ENV* env, TDC_REQUEST_TYPE type)
{
    const std::vector<TDB_CORNER> models = fdrgn_get_retimer_timing_models();
    if (models.empty())
        return env->get_tdc_utility_or_create_if_necessary(type, INVOKE_MODE::ROUTED_DELAYS,
                                                           DAT_TIMING_MODELS::ALL_DEFAULT);
    TDB_MANAGER::get()->change_corner(models.front());
    return env->get_tdc_utility_or_create_if_necessary(type, INVOKE_MODE::ROUTED_DELAYS, tdb_timing_models_of(models));
}
