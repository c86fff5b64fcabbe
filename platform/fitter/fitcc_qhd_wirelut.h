#pragma once

#include "platform/inert/netlist_reuse.h"

/// Wire LUTs at the boundaries of partitions.
///
/// A plain register that feeds a LUTRAM's data input must sit on the LUTRAM's own input mux. That cannot hold for a
/// register of another partition, which is fitted and preserved apart from the LUTRAM; so a wire LUT is put between.
class FITCC_QHD_WIRELUT : public FITCC_QHD_PORT_WIRELUTS {
public:
    /// For the LUTRAMs whose data comes out of a child partition.
    static bool insert_wirelut_for_hipi_lutram_parent_partition_in_design();
    /// For those whose data comes in from the parent.
    static bool insert_wirelut_for_hipi_lutram_child_partition_in_design();
};
