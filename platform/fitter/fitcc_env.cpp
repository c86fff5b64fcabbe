#include "platform/fitter/fitcc_env.h"

#include "platform/core/internal_error.h"
#include "platform/core/settings.h"
#include "platform/device/dev_device.h"
#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/cmp_facade.h"
#include "platform/fitter/fitcc_atom_mod_drc.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_device.h"
#include "platform/fitter/fitcc_incremental_utility.h"
#include "platform/fitter/fitcc_tdc_utility.h"
#include "platform/inert/fitter_utilities.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/timing/tdc_taint_manager.h"

namespace {

FITCC_ENV::STATUS_LISTENER l_status_listener;

} // namespace

bool FITCC_ECO::is_eco_compile() const
{
    return cfg_is_on("fitcc_eco_compile");
}

bool FITCC_ECO::eco_skip_vpr() const
{
    return cfg_is_on("fitcc_eco_skip_vpr");
}

struct FITCC_ENV::SERVICES {
    explicit SERVICES(CDB_CHIP_DB_ENTRY& entry) : chip(entry), design(entry), device(entry.get_device()), drc(entry) {}

    CDB_CHIP_DB_ENTRY& chip;
    FITCC_DESIGN design;
    FITCC_DEVICE device;
    FITCC_ATOM_MOD_DRC drc;
    FITCC_INCREMENTAL_UTILITY reuse_utility;
    AMM_ATOM_MOD_UTILITY amu{ATOM_MOD_ALGORITHM::GENERAL};
    std::unique_ptr<FITCC_TDC_UTILITY> tdc_utility;
};

FITCC_ENV* FITCC_ENV::s_env = nullptr;

FITCC_ENV::FITCC_ENV(CMP_FACADE* cmp) : m_cmp(cmp)
{
    MSG_ASSERT(cmp && CDB_CHIP_DB_ENTRY::get() && !s_env);
    m_services = std::make_unique<SERVICES>(*CDB_CHIP_DB_ENTRY::get());
    s_env = this;
    indicate_that_atom_netlist_is_modified();
}

FITCC_ENV::~FITCC_ENV()
{
    for (auto action = m_end_actions.rbegin(); action != m_end_actions.rend(); ++action)
        (*action)();
    s_env = nullptr;
}

void FITCC_ENV::set_register_packing_hints_for_vpr(std::unique_ptr<FITCC_REGISTER_PACKING_HINTS_FOR_VPR> hints)
{
    m_packing_hints = std::move(hints);
}

void FITCC_ENV::free_register_packing_hints_for_vpr()
{
    m_packing_hints.reset();
}

CDB_CHIP_DB_ENTRY* FITCC_ENV::get_chip_db_entry() const
{
    return &m_services->chip;
}

CDB_ATOM_NETLIST* FITCC_ENV::get_atom_netlist() const
{
    return m_services->chip.get_atom_netlist();
}

FITCC_DESIGN* FITCC_ENV::get_design() const
{
    return &m_services->design;
}

FITCC_DEVICE* FITCC_ENV::get_device() const
{
    return &m_services->device;
}

FITCC_ATOM_MOD_DRC* FITCC_ENV::get_atom_mod_drc() const
{
    return &m_services->drc;
}

FITCC_INCREMENTAL_UTILITY* FITCC_ENV::get_netlist_reuse_utility() const
{
    return &m_services->reuse_utility;
}

FAMILY FITCC_ENV::get_base_family_code() const
{
    return m_services->chip.get_device().get_family_enum();
}

bool FITCC_ENV::has_rtm_env() const
{
    return m_services->chip.get_device().has_fabric_registers();
}

const std::vector<FMAIN_XACTO_REGION>& FITCC_ENV::get_xacto_region_list() const
{
    return m_services->chip.get_constraints().get_regions();
}

bool FITCC_ENV::clear_and_reload_corral_constraints()
{
    return get_design()->reload_region_constraints();
}

std::unique_ptr<AMM_ATOM_MOD_UTILITY> FITCC_ENV::create_atom_mod_utility_for_algorithm(ATOM_MOD_ALGORITHM algorithm,
                                                                                       FITCC_RDB_TABLE* table) const
{
    return std::make_unique<AMM_ATOM_MOD_UTILITY>(algorithm, table);
}

AMM_ATOM_MOD_UTILITY* FITCC_ENV::get_algorithm_independent_amu() const
{
    return &m_services->amu;
}

bool FITCC_ENV::tdc_is_on() const
{
    return cfg_is_on("tdc_timing_driven", true);
}

FITCC_TDC_UTILITY* FITCC_ENV::get_tdc_utility_or_create_if_necessary(TDC_REQUEST_TYPE type, INVOKE_MODE mode,
                                                                     const TDC_TIMING_MODELS& models)
{
    if (!m_services->tdc_utility)
        m_services->tdc_utility = std::make_unique<FITCC_TDC_UTILITY>();
    m_services->tdc_utility->serve_request(type, mode, models);
    incremental_taint_rebuild();
    return get_tdc_utility_ptr();
}

FITCC_TDC_UTILITY* FITCC_ENV::get_tdc_utility_ptr() const
{
    return m_services->tdc_utility.get();
}

void FITCC_ENV::delete_tdc_utility_completely()
{
    m_services->tdc_utility.reset();
    FITCC_TDC_UTILITY::delete_tdb_netlist_in_memory();
    indicate_that_atom_netlist_is_modified();
}

bool FITCC_ENV::tdc_utility_reflects_atom_netlist_exactly() const
{
    return tdc_get_atom_netlist_taint_manager()->tdc_reflects_atom_netlist_exactly();
}

bool FITCC_ENV::write_out_tdb_netlist(bool request)
{
    if (request)
        get_tdc_utility_or_create_if_necessary();
    else if (!FITCC_TDC_UTILITY::has_tdb_netlist())
        return true;
    return FITCC_TDC_UTILITY::write_tdb_netlist_to_disk();
}

void FITCC_ENV::indicate_that_atom_netlist_is_modified()
{
    tdc_get_atom_netlist_taint_manager()->taint_whole_netlist();
}

void FITCC_ENV::indicate_that_atom_netlist_is_modified(ATOM_ID atom)
{
    tdc_get_atom_netlist_taint_manager()->taint_atom(atom);
}

void FITCC_ENV::incremental_taint_rebuild()
{
    if (m_services->tdc_utility)
        tdc_get_atom_netlist_taint_manager()->indicate_tdc_reflects_atom_netlist_exactly();
}

bool FITCC_ENV::run_u2b2()
{
    incremental_taint_rebuild();
    return true;
}

void FITCC_ENV::set_status_listener(STATUS_LISTENER listener)
{
    l_status_listener = std::move(listener);
}

void FITCC_ENV::report_fitter_status(int percent, FITTER_STAGE stage) const
{
    if (l_status_listener)
        l_status_listener(percent, stage);
}
