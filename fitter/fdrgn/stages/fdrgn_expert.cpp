#include "fitter/fdrgn/stages/fdrgn_expert.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/stages/fdrgn_stage_queries.h"
#include "platform/core/internal_error.h"
#include "platform/core/messages.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/fitter/a2c_interface.h"
#include "platform/fitter/cut_dev_hipi_util.h"
#include "platform/fitter/fit_api.h"
#include "platform/inert/housekeeping.h"

#include <utility>

namespace {

// Not a smart pointer: when the process exits in mid-fit, the platform may be gone before netforge's statics.
FDRGN_EXPERT* l_expert = nullptr;

} // namespace

int fdrgn_get_error_message_count()
{
    return msg_get_default_report().count(MSG_POST_TYPE::ERROR);
}

void FDRGN_EXPERT::create(CMP_FACADE* cmp, FITCC_ENV* env, int initial_error_count)
{
    MSG_ASSERT(!exists());
    l_expert = new FDRGN_EXPERT(cmp, env, initial_error_count);
}

bool FDRGN_EXPERT::exists()
{
    return l_expert != nullptr;
}

FDRGN_EXPERT* FDRGN_EXPERT::get_expert()
{
    MSG_ASSERT(exists());
    return l_expert;
}

void FDRGN_EXPERT::destroy()
{
    delete std::exchange(l_expert, nullptr);
}

FDRGN_EXPERT::FDRGN_EXPERT(CMP_FACADE* cmp, FITCC_ENV* env, int initial_error_count)
    : m_cmp(cmp), m_env(env), m_initial_error_count(initial_error_count)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "FDRGN_EXPERT::FDRGN_EXPERT", PREFIT_GROUP);
    MSG_ASSERT_TEXT(m_env, "m_env != NULL");
    m_design = m_env->get_design();
    m_is_eco_compile = m_env->get_eco()->is_eco_compile();
    m_skip_vpr = m_is_eco_compile && m_env->get_eco()->eco_skip_vpr();
    load_fit_api();
    MSG_ASSERT_TEXT(A2C_INTERFACE::get_or_create_instance(), "Could not create A2C interface");
    choose_hold_repair();
}

FDRGN_EXPERT::~FDRGN_EXPERT()
{
    PTI_DEM::shutdown();
    m_fitapi_delete_fitapi(m_fit_api);
    thr_drl_unload(m_fitapi_library);
}

void FDRGN_EXPERT::load_fit_api()
{
    fdrgn_debug_print("Loading the fitter API library");
    m_fitapi_library = thr_drl_load("fitapi");
    MSG_ASSERT_TEXT(m_fitapi_library, thr_drl_get_error());
    auto* factory = thr_drl_find_function<decltype(fitapi_fitcc_factory)>(m_fitapi_library, "fitapi_fitcc_factory");
    MSG_ASSERT_TEXT(factory, thr_drl_get_error());
    m_fitapi_delete_fitapi =
        thr_drl_find_function<decltype(fitapi_delete_fitapi)>(m_fitapi_library, "fitapi_delete_fitapi");
    MSG_ASSERT_TEXT(m_fitapi_delete_fitapi, thr_drl_get_error());
    m_fit_api = factory(m_env);
    MSG_ASSERT_TEXT(m_fit_api, "m_fit_api != 0");
}

void FDRGN_EXPERT::choose_hold_repair()
{
    m_finalize_irspar = cfg_is_on("fdrgn_finalize_irspar", true);
    m_finalize_spar_flow = cfg_is_on("fdrgn_finalize_spar_flow", true);
    m_vodaz_test_incremental_router = !m_finalize_irspar && cfg_is_on("vodaz_test_incremental_router");
    fdrgn_debug_print("Finalize will repair hold with %s", m_finalize_irspar ? "IRSPAR" : "the router's fix-up");
}

bool FDRGN_EXPERT::has_new_errors() const
{
    return fdrgn_get_error_message_count() > m_initial_error_count;
}

bool FDRGN_EXPERT::is_fabric_family() const
{
    return HIPI::is_hipi_family(family());
}

bool FDRGN_EXPERT::is_hold_repair_enabled() const
{
    return m_finalize_spar_flow && is_fabric_family() && CUT_DEV_HIPI_UTIL::is_tessel_retimer_enabled() &&
           !is_ea_flow();
}
