#pragma once

#include "platform/project/qhd_design.h"

#include <unordered_map>

/// Cuts the chip routing, which it leaves as it is, into the shares of the partitions. A share holds every connection
/// that starts in, ends in or passes through the partition, with its stem from the root and the loads that hang on it.
/// The design must not change while the splitter lives.
class QHD_ROUTING_SPLITTER {
public:
    explicit QHD_ROUTING_SPLITTER(const QHD_DESIGN& design);

    std::unique_ptr<CDB_RE_ROUTING> get_routing_for_partition(const QHD_PARTITION& partition) const;

private:
    const CDB_RE_ROUTING& m_routing;
    /// For each netlist, the sinks of its connections and the roots of the nets that it drives.
    std::unordered_map<const CDB_ATOM_NETLIST*, std::vector<RECORD_ID>> m_ends;
};

/// A fit pushes no routing into a preserved partition, so each must have its share before the fit begins.
void qhd_split_routing_into_preserved_partitions(const QHD_DESIGN& design);

/// Replaces the chip routing by the union of the shares of the active states. Where two shares route one sink, that of
/// a modifiable partition holds. A branch that no longer joins a placed driver to its placed sink is left out; one to a
/// sink that is only hidden stays as bare wires, which still load the net and count against its fanout limits.
void qhd_merge_partition_routing(QHD_DESIGN& design);
