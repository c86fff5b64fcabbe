#pragma once

#include "platform/core/enums/atom_mod_algorithm.h"
#include "platform/core/enums/family.h"
#include "platform/core/enums/invoke_mode.h"
#include "platform/core/enums/tdc_request_type.h"
#include "platform/core/ids.h"
#include "platform/fitter/fitcc_tdc_utility.h"
#include "platform/inert/port_map_updates.h"

#include <functional>
#include <memory>
#include <vector>

class AMM_ATOM_MOD_UTILITY;
class CDB_ATOM_NETLIST;
class CDB_CHIP_DB_ENTRY;
class CMP_FACADE;
class FITCC_ATOM_MOD_DRC;
class FITCC_DESIGN;
class FITCC_DEVICE;
class FITCC_INCREMENTAL_UTILITY;
class FITCC_RDB_TABLE;
class FITCC_REGISTER_PACKING_HINTS_FOR_VPR;
class FITCC_TDC_UTILITY;
struct FMAIN_XACTO_REGION;

/// The parts of a fit that progress is reported for.
enum class FITTER_STAGE { PREPARATION = 0, PLACE_AND_ROUTE = 1, POST_FIT = 2 };

/// Whether the fit only applies an engineering change: the settings fitcc_eco_compile and fitcc_eco_skip_vpr.
class FITCC_ECO {
public:
    bool is_eco_compile() const;
    bool eco_skip_vpr() const;
};

/// One fit of the loaded design, and the way to everything that the fitter works on. At most one exists at a time, and
/// it must go before the design does.
class FITCC_ENV : public FITCC_PORT_MAP_UPDATES {
public:
    using STATUS_LISTENER = std::function<void(int percent, FITTER_STAGE stage)>;

    /// Null outside a fit.
    static FITCC_ENV* s_env;
    static FITCC_ENV* get_env() { return s_env; }

    explicit FITCC_ENV(CMP_FACADE* cmp);
    ~FITCC_ENV();
    FITCC_ENV(const FITCC_ENV&) = delete;
    FITCC_ENV& operator=(const FITCC_ENV&) = delete;

    /// For what must not outlive the fit. The actions run, newest first, before anything else of it goes.
    void at_end(std::function<void()> action) { m_end_actions.push_back(std::move(action)); }

    // None of these is ever null.
    CMP_FACADE* get_cmp() const { return m_cmp; }
    CDB_CHIP_DB_ENTRY* get_chip_db_entry() const;
    CDB_ATOM_NETLIST* get_atom_netlist() const;
    FITCC_DESIGN* get_design() const;
    FITCC_DEVICE* get_device() const;
    FITCC_ATOM_MOD_DRC* get_atom_mod_drc() const;
    FITCC_INCREMENTAL_UTILITY* get_netlist_reuse_utility() const;
    const FITCC_ECO* get_eco() const { return &m_eco; }

    FAMILY get_base_family_code() const;
    FAMILY get_internal_family_code() const { return get_base_family_code(); }
    /// Whether the retiming engine can work on this fit, which takes fabric registers.
    bool has_rtm_env() const;

    // Constraints

    const std::vector<FMAIN_XACTO_REGION>& get_xacto_region_list() const;
    bool clear_and_reload_corral_constraints();

    // Netlist edits

    std::unique_ptr<AMM_ATOM_MOD_UTILITY> create_atom_mod_utility_for_algorithm(ATOM_MOD_ALGORITHM algorithm,
                                                                                FITCC_RDB_TABLE* table = nullptr) const;
    AMM_ATOM_MOD_UTILITY* get_algorithm_independent_amu() const;

    // Timing. The timer follows every edit by itself and times the corners that it has loaded. Taints only record what
    // has changed since the fit last asked for timing.

    /// Whether the fit is timing-driven: the setting tdc_timing_driven, on by default.
    bool tdc_is_on() const;
    /// Makes sure that a timing netlist exists, and clears the taints. Never null.
    FITCC_TDC_UTILITY*
    get_tdc_utility_or_create_if_necessary(TDC_REQUEST_TYPE type = TDC_REQUEST_TYPE::MUST_REFLECT_NETLIST_CHANGES,
                                           INVOKE_MODE mode = INVOKE_MODE::ROUTED_DELAYS,
                                           const TDC_TIMING_MODELS& models = DAT_TIMING_MODELS::ALL_DEFAULT);
    /// Null until it has been asked for.
    FITCC_TDC_UTILITY* get_tdc_utility_ptr() const;
    /// The timing netlist goes too.
    void delete_tdc_utility_completely();
    bool tdc_utility_reflects_atom_netlist_exactly() const;
    /// Keeps the timing netlist with the design, for the next commit to store. With `request`, one is built first where
    /// there is none; without, only one that exists is kept. False only when a requested one could not be kept.
    bool write_out_tdb_netlist(bool request);

    void indicate_that_atom_netlist_is_modified();
    void indicate_that_atom_netlist_is_modified(ATOM_ID atom);
    /// Works off the taints, if there is timing data for them to apply to.
    void incremental_taint_rebuild();
    /// Port maps are derived from the placement on demand, so the taints are all there is to work off.
    bool run_u2b2();

    /// The placer's hints for packing registers. The fit's utilities make them where the environment has none.
    FITCC_REGISTER_PACKING_HINTS_FOR_VPR* get_register_packing_hints_for_vpr() const { return m_packing_hints.get(); }
    void set_register_packing_hints_for_vpr(std::unique_ptr<FITCC_REGISTER_PACKING_HINTS_FOR_VPR> hints);
    void free_register_packing_hints_for_vpr();

    // Progress

    static void set_status_listener(STATUS_LISTENER listener);
    void report_fitter_status(int percent, FITTER_STAGE stage) const;

private:
    struct SERVICES;

    CMP_FACADE* m_cmp;
    FITCC_ECO m_eco;
    std::vector<std::function<void()>> m_end_actions;
    std::unique_ptr<SERVICES> m_services;
    std::unique_ptr<FITCC_REGISTER_PACKING_HINTS_FOR_VPR> m_packing_hints;
};
