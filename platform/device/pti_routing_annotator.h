#pragma once

#include "platform/device/dygr_route_info.h"
#include "platform/device/fdi_delay.h"
#include "platform/device/fdi_timing_model.h"

/// One step of a route: what the load of the next element costs the wire before it, and that element's own delay.
struct PTI_HOP_DELAY {
    FDI_DELAY wire;
    FDI_DELAY child;

    FDI_DELAY total() const { return wire + child; }
};

/// The delays of the bare routing graph at one corner, hop by hop. A hop does not depend on the one before it.
class PTI_ROUTING_ANNOTATOR {
public:
    PTI_ROUTING_ANNOTATOR(const DYGR_ROUTE_INFO& graph, const FDI_TIMING_MODEL& model);

    /// `from` is NONE at the start of a route.
    PTI_HOP_DELAY get_gid_to_gid_delay(GID from, GID to) const;

    // A wire class holds the elements of one kind that have the same delays. Pins are in none.

    size_t get_num_wire_classes() const { return m_classes.size(); }
    std::optional<size_t> get_wire_class(GID gid) const;
    DEVICE_ELEMENT get_wire_class_type(size_t wire_class) const { return m_classes[wire_class].kind; }
    /// What any one fanout costs.
    FDI_DELAY get_wire_class_fanout_delay(size_t wire_class) const { return scale(m_classes[wire_class].load_delay); }
    FDI_DELAY get_avg_driver_delay(size_t wire_class) const { return scale(m_classes[wire_class].base_delay); }

private:
    struct WIRE_CLASS {
        DEVICE_ELEMENT kind;
        PICOSECONDS base_delay;
        PICOSECONDS load_delay;

        auto operator<=>(const WIRE_CLASS&) const = default;
    };

    std::optional<WIRE_CLASS> classify(GID gid) const;
    FDI_DELAY scale(PICOSECONDS slow_hot) const { return FDI_DELAY::from_picoseconds(m_model.scale_wire(slow_hot)); }

    const DYGR_ROUTE_INFO& m_graph;
    const FDI_TIMING_MODEL& m_model;
    std::vector<WIRE_CLASS> m_classes; ///< Sorted.
};
