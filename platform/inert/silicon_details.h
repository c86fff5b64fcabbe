#pragma once

#include "platform/core/ids.h"

#include <string>

// The generated device has no layout: its wires lie on no metal layer and have no second name.

inline int dygr_get_metal_layer(GID /*element*/)
{
    return 0;
}

inline std::string dygr_get_alternative_name(GID /*element*/)
{
    return {};
}
