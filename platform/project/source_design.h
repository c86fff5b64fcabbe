#pragma once

#include "platform/project/qhd_design.h"

class QHD_PROJECT;

/// The name of the design's model that holds the digest of the logic which the partition was compiled from.
std::string qhd_source_model_of(const QHD_PARTITION& partition);

/// The design that a fit starts from: the project's source, cut into partitions as the assignments say, on a device
/// that suits it. No other design may exist.
std::unique_ptr<QHD_DESIGN> qhd_read_source_design(const QHD_PROJECT& project);

/// Turns a finished design into the start of the next fit. The project's preserved partitions become read-only and keep
/// their placement and routing; all others are replaced by the logic of the source.
void qhd_replace_unpreserved_partitions(QHD_DESIGN& design, const QHD_PROJECT& project);

/// Says that a preserved partition keeps the logic of the earlier fit although the source of it has changed, as
/// preserving means. Every flow that preserves says it.
void qhd_warn_of_changed_preserved_source(std::string_view partition);
