#pragma once

class QHD_DESIGN;

/// Hangs the netlist of each partition's active state under its box, and gives the chip that of the top.
void bbic_link_active_netlists(const QHD_DESIGN& design);

void relink_partitions_to_boxes();
/// Leaves every box of the design without a child.
void unlink_partitions();
