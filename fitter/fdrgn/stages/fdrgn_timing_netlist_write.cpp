#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/hold/fdrgn_finalize_parasitics.h"
#include "fitter/fdrgn/preservation/fdrgn_bbic.h"
#include "fitter/fdrgn/stages/fdrgn_expert.h"
#include "fitter/fdrgn/stages/fdrgn_main.h"
#include "fitter/fdrgn/stages/fdrgn_stage_queries.h"
#include "platform/core/internal_error.h"
#include "platform/core/settings.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_tdc_utility.h"
#include "platform/inert/periphery.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/timing/tdc_taint_manager.h"

namespace {

void ignore_taints(const FITCC_DESIGN* design)
{
    fdrgn_debug_print("Ignoring taints for EA flow since we don't want to rebuild U2B2/DAT/TDB!");
    TDC_ATOM_NETLIST_TAINT_MANAGER* taints = tdc_get_atom_netlist_taint_manager();
    MSG_ASSERT_TEXT(taints, "tdc_taint_mgr");
    MSG_ASSERT_TEXT(design, "design");

    // Unsigned, so that a negative limit lists them all.
    const auto limit = static_cast<unsigned>(cfg_get_int_value("fitcc_kr_taint_debug", 20));
    unsigned printed = 0;
    for (const ATOM_ID id : taints->get_set_of_tainted_atom_ids()) {
        const CDB_ATOM_NODE* atom = design->get_cdb_atom_node(id);
        fdrgn_debug_print("Atom %d was tainted: %s", index_of(id), atom ? atom->get_string_hpath() : "unknown");
        if (++printed > limit)
            break;
    }
    taints->clear_tainted_atom_ids();
    taints->indicate_tdc_reflects_atom_netlist_exactly();
}

} // namespace

bool FDRGN_EXPERT::write_out_tdb_netlist(bool pass_request, bool always)
{
    // On fabric families the retime stage builds a timing netlist of its own, so one is not built only to be kept.
    const bool request = pass_request && !is_fabric_family();
    const SNAPSHOT kind = current_snapshot_kind();
    if (kind == SNAPSHOT::FINAL && FDRGN_FINALIZE_PARASITICS::has_written_out_tdb)
        return true;
    if (is_blocked_by_fast_forward_emulation() || fdrgn_bbic_is_active())
        return true;

    if (!fdrgn_write_intermediate_snapshot(nullptr)) {
        if (!always)
            return true;
        if (kind == SNAPSHOT::FINAL && cfg_is_on("fdrgn_finalize_create_sta_reports")) {
            FITCC_TDC_UTILITY::delete_tdb_netlist_from_disk();
            return true;
        }
    }
    if (kind == SNAPSHOT::FASTFORWARD && !cfg_is_on("fastforward_write_tdb_netlist_to_disk"))
        return true;

    if (is_ea_flow() && !m_env->tdc_utility_reflects_atom_netlist_exactly())
        ignore_taints(m_design);
    return m_env->write_out_tdb_netlist(request);
}

bool FDRGN_EXPERT::cio_translate_current_strengths()
{
    return CIO::translate_current_strengths();
}
