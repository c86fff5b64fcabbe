#pragma once

#include "platform/device/dev_device.h"

#include <optional>
#include <string>

// How the fitter utilities show a routing element or a placement block.

std::string_view ftcl_direction_name(DIRECTION direction);
/// NONE is an internal error.
std::string_view ftcl_element_name(DEVICE_ELEMENT kind);
/// In either case; none for a text that names no kind.
std::optional<DEVICE_ELEMENT> ftcl_element_enum_from_name(std::string_view name);

std::string ftcl_gid_description(const DYGR_ROUTE_INFO& graph, GID gid);
void ftcl_print_rt_elem(const DYGR_ROUTE_INFO& graph, GID gid);
/// Nothing when there is such an element; else the error line that it prints.
std::optional<std::string> ftcl_check_rt_elem(const DYGR_ROUTE_INFO& graph, GID gid);

/// The pins of a top-level block, or those that serve one sub-location.
std::vector<GID> ftcl_ports_of_block(const DEV_DEVICE& device, GID block);
void ftcl_print_place_block(const DEV_DEVICE& device, GID gid);
/// Nothing when the gid has the form of a placement block's; else the lines that it prints of what it is instead, the
/// last one answered.
std::optional<std::string> ftcl_check_place_block(GID gid);
