#pragma once

#include "platform/core/enums/family.h"
#include "platform/core/enums/snapshot.h"

#include <string>
#include <string_view>

class FITCC_ENV;

// What the stages ask about the fit, and the steps that several of them share.

// The groups of profiling scopes.
inline constexpr std::string_view PREFIT_GROUP = "Prefit - Other";
inline constexpr std::string_view VPR_GROUP = "VPR - Other";
inline constexpr std::string_view POSTFIT_GROUP = "Postfit - Other";

/// The setting do_lcell_to_lm_conversion, as it was when netforge was loaded.
bool fdrgn_do_lcell_to_lm_conversion();

/// The snapshot that the host is producing.
SNAPSHOT current_snapshot_kind();
/// An early-analysis flow keeps the timing data that it has in place of rebuilding them.
bool is_ea_flow();
/// Whether fast-forward emulation forbids the stage that produces the current snapshot.
bool is_blocked_by_fast_forward_emulation();
bool all_partitions_are_modifiable();
bool fdrgn_family_translates_ports(FAMILY family);

/// The full timing request, followed by the compiler's notification.
void fdrgn_rebuild_timing(FITCC_ENV* env);
void fdrgn_taint_fabric_registers(FITCC_ENV* env);

/// Prints the netlist cookie in the debug line `line`, and logs it under `label`.
void fdrgn_log_cookie(const FITCC_ENV* env, std::string_view line, std::string_view label);
/// "HH:MM:SS" since `start`, a time from gen_get_current_time_seconds.
std::string fdrgn_elapsed_since(double start);
/// In regression-test mode, turns a status of "ON" into "SUCCESS" or "FAILED".
void fdrgn_report_test_status(std::string_view key, bool ok);
