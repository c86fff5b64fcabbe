#include "fitter/fdrgn/preservation/fdrgn_bbic.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/messages.h"
#include "fitter/fdrgn/preservation/candidates.h"
#include "fitter/fdrgn/preservation/debug.h"
#include "fitter/fdrgn/preservation/filter.h"
#include "fitter/fdrgn/preservation/routing.h"
#include "fitter/fdrgn/preservation/states.h"
#include "fitter/fdrgn/stages/fdrgn_main.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/project/qhd_design.h"
#include "platform/routing/cdb_chip_db_entry.h"

namespace {

/// Why this kind of fit cannot be black-boxed, if it cannot.
std::optional<MSG_POST> find_objection(bool split_fit, bool fast_forward, FAMILY family)
{
    if (split_fit)
        return fdrgn_msg_bbic_split_fit_not_allowed();
    if (fast_forward)
        return fdrgn_msg_bbic_fast_forward_not_allowed();
    if (family != FAMILY::VH_15 && family != FAMILY::VH_50 && family != FAMILY::QZ && family != FAMILY::KR)
        return fdrgn_msg_bbic_unsupported_family_warning(std::to_string(enum_number(family)));
    return std::nullopt;
}

void announce(const std::vector<QHD_PARTITION*>& candidates)
{
    MSG_POST message = fdrgn_msg_bbic_enabled_for_partitions();
    for (const QHD_PARTITION* partition : candidates)
        message.add_msg(fdrgn_msg_bbic_partition(partition->get_name()));
    post_message_and_free(message);
}

void black_box(const std::vector<QHD_PARTITION*>& candidates)
{
    CDB_CHIP_DB_ENTRY& chip = QHD_DESIGN::current().get_chip();
    bbic_set_active(true);
    bbic_merge_partition_routing_into_chip();
    if (cfg_is_on("qhd_inherit_preservation"))
        remove_cross_partition_routing();
    if (cfg_is_on("qhd_detect_placement_dead_zones"))
        detect_placement_dead_zones();

    const BBIC_KEEP_RECORDS records = bbic_compute_keep_sets(candidates);
    const BBIC_GID_SET kept_gids = bbic_determine_routing_to_keep(records);
    bbic_preserve_hidden_slack_records(chip, kept_gids, chip.get_preserved_router_slacks());
    bbic_record_port_maps(records);

    const BBIC_TEARDOWN_RECORD teardown = bbic_teardown_fitter_views();
    for (QHD_PARTITION* partition : candidates)
        bbic_create_depopulated_state(*partition, records.at(partition), kept_gids);
    bbic_relink_and_push_new_data(teardown, true);
}

} // namespace

bool fdrgn_bbic_initialize(SNAPSHOT /*snapshot*/, bool split_fit, bool fast_forward, FAMILY family)
{
    GEN_PROFILE_SCOPE scope("FDRGN", "fdrgn_bbic_initialize", "BBIC");
    const std::vector<QHD_PARTITION*> candidates = bbic_collect_candidate_partitions();
    if (candidates.empty())
        return true;
    if (const std::optional<MSG_POST> objection = find_objection(split_fit, fast_forward, family)) {
        post_message_and_free(*objection);
        return true;
    }
    if (std::string reason; fdrgn_write_intermediate_snapshot(&reason)) {
        post_message_and_free(fdrgn_msg_bbic_write_intermediate_snapshot_not_allowed(reason));
        return false;
    }
    if (bbic_check_support()) {
        announce(candidates);
        black_box(candidates);
    }
    return true;
}

void fdrgn_bbic_restore_state()
{
    GEN_PROFILE_SCOPE scope("FDRGN", "fdrgn_bbic_restore_state", "BBIC");
    if (!fdrgn_bbic_is_active())
        return;
    const bool finish = QHD_DESIGN::current().get_current_snapshot() == SNAPSHOT::FINAL;
    set_active_state_for_all_bbic_partitions(PARTITION_STATE::DEFAULT, finish);
    if (finish && !cfg_is_on("qhd_inherit_preservation"))
        for (const QHD_PARTITION* parent : bbic_reopened_parents())
            parent->get_state().set_read_only(false);
}

void fdrgn_bbic_empty_state()
{
    if (fdrgn_bbic_is_active())
        set_active_state_for_all_bbic_partitions(PARTITION_STATE::BBIC_DEPOPULATED, false);
}

void fdrgn_bbic_shutdown()
{
    if (fdrgn_bbic_is_active()) {
        // Finishing rebuilds the chip routing from the partitions, so what was routed must be in them.
        fdrgn_bbic_empty_state();
        bbic_push_routing_to_partitions();
        set_active_state_for_all_bbic_partitions(PARTITION_STATE::DEFAULT, true);
    }
    if (const QHD_DESIGN* design = QHD_DESIGN::get()) {
        for (QHD_PARTITION* partition : design->partitions()) {
            partition->remove_state(PARTITION_STATE::BBIC_DEPOPULATED);
            partition->get_state().port_map.clear();
        }
    }
}

void bbic_restore_partition_contents()
{
    fdrgn_bbic_restore_state();
    fdrgn_debug_print("BBIC: Done - restored all original partition contents!");
    FITCC_ENV* env = FITCC_ENV::get_env();
    env->get_design()->load_basic_atom_information();
    env->indicate_that_atom_netlist_is_modified();
}
