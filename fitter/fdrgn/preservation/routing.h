#pragma once

/// Rebuilds the chip routing from the routing of the partitions' active states.
void bbic_merge_partition_routing_into_chip();

/// Takes out of a re-opened parent's routing what led into or out of its recompiled children.
void remove_cross_partition_routing();
