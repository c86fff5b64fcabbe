#pragma once

#include "fitter/fdrgn/preservation/walks.h"

using BBIC_GID_SET = std::unordered_set<GID>;

/// What stays visible of one black-boxed partition.
struct bbic_keep_record {
    BBIC_ATOM_SET atoms;
    std::vector<std::string> reasons;
};

using BBIC_KEEP_RECORDS = std::map<const QHD_PARTITION*, bbic_keep_record>;

/// Enough of each candidate that every path and net which touches recompiled logic is timed and routed as it will be in
/// the full design.
BBIC_KEEP_RECORDS bbic_compute_keep_sets(const std::vector<QHD_PARTITION*>& candidates);

/// The elements of the chip routing that stay visible: the whole tree of each visible driver. Its branches to hidden
/// sinks stay too, since they load the net and use up fanout, and since new sinks of a clock must be able to share
/// them.
BBIC_GID_SET bbic_determine_routing_to_keep(const BBIC_KEEP_RECORDS& records);
