#pragma once

#include <vector>

class QHD_PARTITION;

/// The partitions that ask for Fast Preservation and can have it, in the design's order.
std::vector<QHD_PARTITION*> bbic_collect_candidate_partitions();
bool bbic_has_fast_preserve_auto(const QHD_PARTITION& partition);
bool bbic_partition_is_eligible(const QHD_PARTITION& partition);

/// Whether the flow is one in which partitions can be black-boxed. If not, a warning has said why.
bool bbic_check_support();

/// The recompiled partitions that are not reconfigurable and lie directly in a preserved one. That parent is re-opened:
/// nothing isolates its routing from the child's.
std::vector<QHD_PARTITION*> bbic_children_of_reopened_parents();
std::vector<QHD_PARTITION*> bbic_reopened_parents();
