#pragma once

#include "platform/core/dynamic_library.h"
#include "platform/core/enums/family.h"
#include "platform/core/enums/snapshot.h"
#include "platform/core/enums/vpr_run_mode.h"
#include "platform/fitter/fitcc_env.h"

#include <optional>

class FITCC_INCREMENTAL_UTILITY;
class FMAIN_VPR_FACADE;
struct FIT_API;

/// What one run of the placer and router engine does.
enum class VPR_RUN { PLACE, ROUTE, FINALIZE, FIXUP };

/// The stage driver: the fixed sequence of every stage. One exists from the initialization of a fit to its shut-down.
/// Each group of operations below is defined in the file that it names.
class FDRGN_EXPERT {
public:
    // fdrgn_expert.cpp

    /// `initial_error_count` is the number of errors that were posted before this fit.
    static void create(CMP_FACADE* cmp, FITCC_ENV* env, int initial_error_count);
    static bool exists();
    static FDRGN_EXPERT* get_expert();
    static void destroy();

    ~FDRGN_EXPERT();
    FDRGN_EXPERT(const FDRGN_EXPERT&) = delete;
    FDRGN_EXPERT& operator=(const FDRGN_EXPERT&) = delete;

    bool has_new_errors() const;

    // fdrgn_preparation.cpp

    bool process_design_without_device();
    bool check_constraint_legality();
    bool convert_lutram();

    // fdrgn_engine_runs.cpp

    bool global_route();
    bool post_place_operation();
    bool bsyn(std::string_view step);
    bool bsyn_post_route_fixup_iter(bool keep_rapid_recompile_state, bool unload_first, bool& changed, bool& converged);

    // fdrgn_place_stage.cpp

    bool place();
    bool run_u2b2_prefit();
    bool perform_p2c();
    bool perform_port_translation();
    bool perform_user_logic_duplication();

    // fdrgn_route_stage.cpp, fdrgn_retime_stage.cpp, fdrgn_finalize_stage.cpp

    bool route();
    bool retime();
    bool fastforward();
    bool finalize();

    // fdrgn_timing_netlist_write.cpp

    bool write_out_tdb_netlist(bool pass_request, bool always);
    bool cio_translate_current_strengths();

    // fdrgn_post_fit_checks.cpp, fdrgn_hipi_checks.cpp. A check that fails stops the process.

    void check_and_report(bool fit_ok, bool run_checks);
    bool check_lutram_data_hipis() const;
    bool check_p2c2p_hipis() const;

    // fdrgn_netlist_dump.cpp

    /// Writes <revision>.<name> and its .atm file when the setting `key` is on or the key is empty.
    void dump_netlist(std::string_view key, std::string_view name) const;

private:
    struct FINALIZE_RUN;

    FDRGN_EXPERT(CMP_FACADE* cmp, FITCC_ENV* env, int initial_error_count);
    void load_fit_api();
    void choose_hold_repair();

    FAMILY family() const { return m_env->get_base_family_code(); }
    bool is_fabric_family() const;
    /// Whether finalize is to repair hold by netforge's own means.
    bool is_hold_repair_enabled() const;

    // fdrgn_preparation.cpp
    bool prefit_sanity_checks();
    void log_initial_netlist() const;
    bool modify_design_without_device();
    bool ground_unsourced_blackbox_iterms();
    bool run_prefit_netlist_check();
    bool adjust_ram_ports() const;
    bool count_lcells_after_prefit() const;
    bool perform_lutrom_fixup();
    bool end_fitter_preparation(bool ok);

    // fdrgn_engine_runs.cpp
    bool run_vpr(VPR_RUN run, VPR_RUN_MODE mode);
    bool vpr_prelude(FITCC_INCREMENTAL_UTILITY* reuse_utility);
    bool run_post_place_operation();
    bool run_route_fixup_iteration(bool unload_first, bool& changed, bool& converged);
    static void unload_vpr();

    // fdrgn_place_stage.cpp
    bool place_pre_vpr();
    bool process_delay_chains_post_fpp();
    bool run_mac_ops();
    bool run_resyn();
    bool prepare_qic();
    bool check_raw_iopll_wysiwygs() const;
    bool check_prefit_ale_legality() const;

    // fdrgn_route_stage.cpp
    bool apply_taps_before_routing();
    bool do_post_route_ops(bool ok);
    void refresh_routed_design();

    // fdrgn_retime_stage.cpp
    /// The timing utility that the request made.
    FITCC_TDC_UTILITY* load_retimer_timing();
    bool do_retime();
    bool finish_retime();
    void do_debug_racad() const;

    // fdrgn_finalize_stage.cpp
    bool cleanup_dangling_lpclk_routing();
    bool finish_skipped_recompile();
    void load_finalize_timing();
    void repair_hold_and_restore_partitions(FINALIZE_RUN& run);
    void run_route_fixup(FINALIZE_RUN& run);
    bool run_vpr_route_fixup();
    bool finish_route_fixup(FINALIZE_RUN& run);
    void resynthesize(const FINALIZE_RUN& run);
    void optimize_clock_skew();
    bool finish_timing_and_check(const FINALIZE_RUN& run);

    // fdrgn_post_route_synthesis.cpp
    bool prepare_post_route_physical_synthesis(bool& run_options, bool& wirelut_only) const;
    bool run_post_route_physical_synthesis(bool run_options);

    // fdrgn_post_finalize.cpp
    void do_post_finalize_ops(bool ok);
    void do_common_post_route_post_finalize_ops(bool ok);
    bool post_fit_dat_refresh();
    void generate_single_pti_dump_design_snapshot();

    // fdrgn_post_fit_checks.cpp, fdrgn_netlist_dump.cpp
    void fitter_post_check(bool run_checks) const;
    void log_final_placement() const;

    CMP_FACADE* m_cmp;
    FITCC_ENV* m_env;
    FITCC_DESIGN* m_design = nullptr;
    bool m_is_eco_compile = false;
    bool m_skip_vpr = false;
    std::optional<double> m_preparation_start_time;
    int m_initial_error_count;

    THR_DRL_HANDLE m_fitapi_library = nullptr;
    void (*m_fitapi_delete_fitapi)(FIT_API*) = nullptr;
    FIT_API* m_fit_api = nullptr;

    bool m_finalize_irspar = true;
    bool m_finalize_spar_flow = true;
    bool m_vodaz_test_incremental_router = false;
};

int fdrgn_get_error_message_count();
