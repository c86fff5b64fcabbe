#pragma once

#include "fitter/fdrgn/export.h"
#include "platform/core/enums/snapshot.h"

#include <string>

class CMP_FACADE;

// The stage entry points of netforge. The host chooses their order, and sets the design's current snapshot to the one
// that a stage is to produce. True means that the stage succeeded. All but the first and the last need an initialized
// fit.

/// A failure rolls nothing back: shut down in any case.
FDRGN_EXPORT bool fdrgn_initialize_fitter(CMP_FACADE* cmp);

// Plan
FDRGN_EXPORT bool fdrgn_process_design_without_device();
FDRGN_EXPORT bool fdrgn_load_user_constraints(bool run_skew_op);
FDRGN_EXPORT bool fdrgn_clear_and_reload_corral_constraints();
FDRGN_EXPORT bool fdrgn_post_plan_ops(bool always_write_tdb_netlist);

// Steps that the stages run by themselves
FDRGN_EXPORT bool fdrgn_pack_registers();
FDRGN_EXPORT bool fdrgn_convert_lutram();
FDRGN_EXPORT bool fdrgn_perform_p2c();
FDRGN_EXPORT bool fdrgn_perform_port_translation();
FDRGN_EXPORT bool fdrgn_perform_user_logic_duplication();
FDRGN_EXPORT bool fdrgn_run_u2b2_prefit();
FDRGN_EXPORT bool fdrgn_cio_translate_current_strengths();

// Place
FDRGN_EXPORT bool fdrgn_place();
FDRGN_EXPORT bool fdrgn_post_place_operation();
/// One step of the engine's synthesis. The last is "vpr_postlude".
FDRGN_EXPORT bool fdrgn_bsyn(const char* step);

// Route
FDRGN_EXPORT bool fdrgn_global_route();
FDRGN_EXPORT bool fdrgn_route();
FDRGN_EXPORT bool fdrgn_bsyn_post_route_fixup_iter(bool keep_rapid_recompile_state, bool unload_first, bool& changed,
                                                   bool& converged);

class FDRGN_EXPORT FDRGN_POSTROUTE_OPS {
public:
    /// Follows the route stage. It gives the fabric registers their locations.
    static bool run_route_stage_ops(bool skip_repopulation);
    static void reset_rapid_recompile_to_current();
};

// Retime and finalize
FDRGN_EXPORT bool fdrgn_retime();
FDRGN_EXPORT bool fdrgn_fastforward();
/// Deletes the placer and router, so no stage that runs them may follow.
FDRGN_EXPORT bool fdrgn_finalize();

// After a stage
FDRGN_EXPORT bool fdrgn_write_out_tdb_netlist(bool pass_request, bool always);
/// Whether the snapshots before the final one are committed. Decided and announced once in a process.
FDRGN_EXPORT bool fdrgn_write_intermediate_snapshot(std::string* reason);
/// Writes the equivalence checker's script for that snapshot, if the project asks for formal verification.
FDRGN_EXPORT void fdrgn_write_formal_verification_flow(SNAPSHOT snapshot);

FDRGN_EXPORT void fdrgn_check_and_report(bool fit_ok, bool run_checks);
FDRGN_EXPORT void fdrgn_shutdown_fitter();
