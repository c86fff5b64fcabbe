#include "fitter/fdrgn/preservation/candidates.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/messages.h"
#include "platform/core/settings.h"
#include "platform/core/text.h"
#include "platform/project/assignments.h"
#include "platform/project/qhd_design.h"

#include <algorithm>

namespace {

bool is_recompiled(const QHD_PARTITION* partition)
{
    return !partition->has_netlist() || partition->is_modifiable();
}

} // namespace

std::vector<QHD_PARTITION*> bbic_collect_candidate_partitions()
{
    static const bool all_are_requested = cfg_is_on("qhd_enable_bbic");

    std::vector<QHD_PARTITION*> candidates;
    for (QHD_PARTITION* partition : QHD_DESIGN::current().partitions())
        if ((all_are_requested || bbic_has_fast_preserve_auto(*partition)) && bbic_partition_is_eligible(*partition))
            candidates.push_back(partition);
    return candidates;
}

bool bbic_has_fast_preserve_auto(const QHD_PARTITION& partition)
{
    const HDB_OPTION* own = HDB_OPTION::get_option(PROJECT_OPTION::FAST_PRESERVE, partition.get_instance_name());
    const HDB_OPTION* assignment = own ? own : HDB_OPTION::get_option(PROJECT_OPTION::FAST_PRESERVE);
    if (!assignment || gen_toupper(assignment->get_string_value()) != "AUTO")
        return false;
    fdrgn_debug_print(own ? "... Found FAST_PRESERVE inst assignment for Partition %s"
                          : "... Found FAST_PRESERVE global assignment for Partition %s",
                      partition.get_name());
    return true;
}

bool bbic_partition_is_eligible(const QHD_PARTITION& partition)
{
    if (partition.is_top() && !cfg_is_on("fdrgn_bbic_support_root", true)) {
        fdrgn_debug_print("BBIC skipping top partition %s", partition.get_name());
        return false;
    }
    if (!partition.is_preserved() && !(partition.has_netlist() && cfg_is_on("fdrgn_bbic_support_any_preserved"))) {
        fdrgn_debug_print("BBIC skipping partition %s because it is not preserved @ final", partition.get_name());
        return false;
    }
    return true;
}

bool bbic_check_support()
{
    const QHD_DESIGN& design = QHD_DESIGN::current();
    if (is_recompiled(&design.get_top_partition()) && !cfg_is_on("qhd_bbic_allow_recompile_top")) {
        fdrgn_debug_print("BBIC not supported: top partition not preserved");
        post_message_and_free(fdrgn_msg_bbic_disabled_top_partition_not_preserved());
        return false;
    }
    if (std::ranges::none_of(design.partitions(), is_recompiled) && !cfg_is_on("qhd_bbic_allow_no_change_flow")) {
        fdrgn_debug_print("BBIC not supported: nothing recompiled!?");
        post_message_and_free(fdrgn_msg_bbic_disabled_all_partitions_preserved());
        return false;
    }
    return true;
}

std::vector<QHD_PARTITION*> bbic_children_of_reopened_parents()
{
    std::vector<QHD_PARTITION*> children;
    for (QHD_PARTITION* partition : QHD_DESIGN::current().partitions())
        if (!partition->is_reconfigurable() && partition->is_modifiable() && !partition->is_top() &&
            partition->get_parent()->get_state().is_read_only())
            children.push_back(partition);
    return children;
}

std::vector<QHD_PARTITION*> bbic_reopened_parents()
{
    std::vector<QHD_PARTITION*> parents;
    for (const QHD_PARTITION* child : bbic_children_of_reopened_parents())
        if (std::ranges::count(parents, child->get_parent()) == 0)
            parents.push_back(child->get_parent());
    return parents;
}
