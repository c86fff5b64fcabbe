#include "fitter/fdrgn/stages/fdrgn_stage_queries.h"

#include "fitter/fdrgn/debug_print.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/fitter/cut_dev_hipi_util.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/process_info.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/inert/housekeeping.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/project/qhd_design.h"

#include <algorithm>

namespace {

const bool l_do_lcell_to_lm_conversion = cfg_is_on("do_lcell_to_lm_conversion");

} // namespace

bool fdrgn_do_lcell_to_lm_conversion()
{
    return l_do_lcell_to_lm_conversion;
}

SNAPSHOT current_snapshot_kind()
{
    return QHD_DESIGN::current().get_current_snapshot();
}

bool is_ea_flow()
{
    const SNAPSHOT kind = current_snapshot_kind();
    if (kind == SNAPSHOT::FASTFORWARD)
        return cfg_is_on("fit_ffc_force_ea_flow", true);
    return kind >= SNAPSHOT::RETIMED && CUT_DEV_HIPI_UTIL::is_tessel_retimer_debugging_flow_enabled();
}

bool is_blocked_by_fast_forward_emulation()
{
    const SNAPSHOT kind = current_snapshot_kind();
    return CUT_DEV_HIPI_UTIL::is_tessel_retimer_fast_forward_emulate_enabled() &&
           (kind == SNAPSHOT::RETIMED || kind == SNAPSHOT::FINAL);
}

bool all_partitions_are_modifiable()
{
    const std::vector<QHD_PARTITION*> partitions = QHD_DESIGN::current().partitions();
    return std::all_of(partitions.begin(), partitions.end(), [](const QHD_PARTITION* partition) {
        return !partition->has_netlist() || partition->is_modifiable();
    });
}

bool fdrgn_family_translates_ports(FAMILY family)
{
    return family == FAMILY::QZ || is_vh_family(family);
}

void fdrgn_rebuild_timing(FITCC_ENV* env)
{
    env->get_tdc_utility_or_create_if_necessary();
    cmp_notify_timing(true);
}

void fdrgn_taint_fabric_registers(FITCC_ENV* env)
{
    for (const CDB_ATOM_NODE* atom : env->get_atom_netlist()->nodes())
        if (CUT_ATOM_UTIL::is_hipi_marked_reg(atom))
            env->indicate_that_atom_netlist_is_modified(atom->get_id());
}

// The cookie costs a walk over the netlist, and only the debug channel shows it.
void fdrgn_log_cookie(const FITCC_ENV* env, std::string_view line, std::string_view label)
{
    if (!fdrgn_debug_level_enabled())
        return;
    const uint64_t cookie = env->get_design()->get_cookie();
    fdrgn_debug_print(line, cookie);
    gen_log_cookie(label, cookie);
}

std::string fdrgn_elapsed_since(double start)
{
    return gen_format_elapsed_time(gen_get_current_time_seconds() - start);
}

void fdrgn_report_test_status(std::string_view key, bool ok)
{
    constexpr std::string_view SECTION = "General Section";
    if (tst_is_regtest_mode() && tst_get_value(SECTION, key) == "ON")
        tst_set_value(SECTION, key, ok ? "SUCCESS" : "FAILED");
}
