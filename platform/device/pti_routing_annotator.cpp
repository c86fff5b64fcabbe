#include "platform/device/pti_routing_annotator.h"

#include <algorithm>
#include <set>

PTI_ROUTING_ANNOTATOR::PTI_ROUTING_ANNOTATOR(const DYGR_ROUTE_INFO& graph, const FDI_TIMING_MODEL& model)
    : m_graph(graph), m_model(model)
{
    std::set<WIRE_CLASS> classes;
    for (size_t index = 0; index < graph.size(); ++index)
        if (const std::optional<WIRE_CLASS> wire_class = classify(routing_gid(index)))
            classes.insert(*wire_class);
    m_classes.assign(classes.begin(), classes.end());
}

PTI_HOP_DELAY PTI_ROUTING_ANNOTATOR::get_gid_to_gid_delay(GID from, GID to) const
{
    return {scale(from == GID::NONE ? 0 : m_graph.get_element(from).get_load_delay()),
            scale(m_graph.get_element(to).get_base_delay())};
}

std::optional<size_t> PTI_ROUTING_ANNOTATOR::get_wire_class(GID gid) const
{
    const std::optional<WIRE_CLASS> wire_class = classify(gid);
    if (!wire_class)
        return std::nullopt;
    return std::lower_bound(m_classes.begin(), m_classes.end(), *wire_class) - m_classes.begin();
}

std::optional<PTI_ROUTING_ANNOTATOR::WIRE_CLASS> PTI_ROUTING_ANNOTATOR::classify(GID gid) const
{
    using enum DEVICE_ELEMENT;
    constexpr std::array PINS{BLOCK_INPUT_PIN, BLOCK_OUTPUT_PIN, HIPI_CLOCK_PIN, CLK_PULSE_INPUT, CLK_PULSE_OUTPUT};
    const DYGR_ROUTE_ELEMENT& element = m_graph.get_element(gid);
    if (std::find(PINS.begin(), PINS.end(), element.get_element_enum()) != PINS.end())
        return std::nullopt;
    return WIRE_CLASS{element.get_element_enum(), element.get_base_delay(), element.get_load_delay()};
}
