#include "fitter/ftcl/debug/descriptions.h"

#include "fitter/ftcl/debug/command_frame.h"
#include "platform/core/internal_error.h"
#include "platform/device/lab_layout.h"
#include "platform/placement/block_legality.h"

namespace {

std::string sub_block_record(const DEV_DEVICE& device, const DYGR_PLACE_BLOCK& top, int z)
{
    const GID gid = device.get_place_info().get_gid(DEVICE_ELEMENT::NONE, top.x, top.y, z);
    const DYGR_PLACE_BLOCK& place = *device.get_place_info().get_block(gid);
    // A fabric position of a LAB takes the registers that stand in the routing.
    const bool is_fabric = top.kind == DEVICE_ELEMENT::LAB && lab_is_fabric_place(z);
    return fmt::format("{} enum {} ({}) {}", device.get_location_name(gid), ftcl_element_name(place.kind),
                       enum_name(is_fabric ? ATOM_MODE::DEV_PHYS_IMPL_HIPI : place.implementation),
                       enum_name(place.implementation));
}

} // namespace

std::string_view ftcl_direction_name(DIRECTION direction)
{
    return direction == DIRECTION::NONE ? "NODIR" : enum_name(direction);
}

std::string_view ftcl_element_name(DEVICE_ELEMENT kind)
{
    const std::string_view name = enum_name(kind);
    MSG_ASSERT_TEXT(kind != DEVICE_ELEMENT::NONE && !name.empty(),
                    fmt::format("Invalid element {}", enum_number(kind)));
    return name;
}

std::optional<DEVICE_ELEMENT> ftcl_element_enum_from_name(std::string_view name)
{
    const std::optional<DEVICE_ELEMENT> kind = enum_from_name<DEVICE_ELEMENT>(name);
    return kind == DEVICE_ELEMENT::NONE ? std::nullopt : kind;
}

std::string ftcl_gid_description(const DYGR_ROUTE_INFO& graph, GID gid)
{
    std::string text = graph.get_name(gid);
    if (!graph.contains(gid))
        return text + " NoHiPi";

    const DYGR_ROUTE_ELEMENT& element = graph.get_element(gid);
    text += fmt::format(" L{} {} ({},{}) {} ", element.get_length(), ftcl_direction_name(element.get_direction()),
                        element.get_mux_xy().x, element.get_mux_xy().y, ftcl_element_name(element.get_element_enum()));
    if (const std::optional<DYGR_BLOCK_PORT> port = graph.decode_port_name(gid))
        text += " " + port->name;
    // A fabric register's location is the very element that it sits on.
    return text + (element.is_hipi_site() ? fmt::format(" HiPi {}", gid) : " NoHiPi");
}

void ftcl_print_rt_elem(const DYGR_ROUTE_INFO& graph, GID gid)
{
    ftcl_print("RtElem {} {}", gid, ftcl_gid_description(graph, gid));
}

std::optional<std::string> ftcl_check_rt_elem(const DYGR_ROUTE_INFO& graph, GID gid)
{
    if (graph.contains(gid))
        return std::nullopt;
    std::string line = fmt::format("ERROR: Failed to get rtElem for gid {}", gid);
    ftcl_write_line(line);
    return line;
}

std::vector<GID> ftcl_ports_of_block(const DEV_DEVICE& device, GID block)
{
    const DYGR_ROUTE_INFO& graph = device.get_route_info();
    std::vector<GID> pins = graph.get_block_pins(block);
    if (device.get_place_info().get_top_level_gid(block) != block)
        std::erase_if(pins, [&](GID pin) { return graph.get_blc_place_block_gid(pin) != block; });
    return pins;
}

void ftcl_print_place_block(const DEV_DEVICE& device, GID gid)
{
    const DYGR_PLACE_INFO& places = device.get_place_info();
    const DYGR_PLACE_BLOCK* block = places.get_block(gid);
    if (!block)
        return ftcl_print("NULL BLK");

    const DYGR_PLACE_BLOCK& top = *places.get_block(places.get_top_level_gid(gid));
    ftcl_print("  {} level {} blkTypName {} Composite? {} BlcHandled? {} #BlcReTyps {} #SubBlks {} #PortInfos {}",
               device.get_location_name(gid), block->is_top_level() ? 0 : 1, ftcl_element_name(block->kind),
               block->sub_block_count > 0 ? "Y" : "N", place_has_block_rules(top.kind) ? "Y" : "N",
               places.get_retypes(gid).size(), block->sub_block_count, ftcl_ports_of_block(device, gid).size());
    if (block->is_top_level()) {
        for (int z = 0; z < top.sub_block_count; ++z)
            ftcl_print("    Sub-Blk [{}] {}", z, sub_block_record(device, top, z));
    } else {
        ftcl_print("    Blk is Sub-Blk of {} #subBlks {}", device.get_location_name(block->parent),
                   top.sub_block_count);
        ftcl_print("    {}", sub_block_record(device, top, block->z));
    }
}

std::optional<std::string> ftcl_check_place_block(GID gid)
{
    if (is_block_gid(gid))
        return std::nullopt;
    std::string line = fmt::format("Gid {} is not a placeBlock", gid);
    ftcl_write_line(line);
    if (is_routing_gid(gid)) {
        line = fmt::format("Gid {} is actually a route Id", gid);
        ftcl_write_line(line);
    }
    return line;
}
