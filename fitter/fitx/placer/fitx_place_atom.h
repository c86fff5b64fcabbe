#pragma once

#include "platform/core/geometry.h"
#include "platform/core/ids.h"

#include <string>
#include <variant>

// Placement by hand. Nothing is checked for legality. What cannot be found fails the command and changes nothing.

/// An id, or a full hierarchical name.
using FITX_ATOM_KEY = std::variant<ATOM_ID, std::string>;

/// With `i` below 0 the coordinates are those of a site, which may be named by its own kind or by that of its block.
/// Otherwise they are those of a routing element.
void fitx_place_atom(const FITX_ATOM_KEY& key, XY tile, int z, int i, std::string_view element_name);
void fitx_place_atom(const FITX_ATOM_KEY& key, GID gid, std::string_view element_name);
void fitx_place_atom(const FITX_ATOM_KEY& key, std::string_view location_text);
