#pragma once

#include "platform/device/dev_device.h"
#include "platform/placement/place_db.h"
#include "platform/routing/cdb_re_routing.h"
#include "platform/timing/sta_slack_calculator.h"

// Questions about the current design.

inline GID site_at(XY tile, int z)
{
    return PLACE_DB::get()->get_device().get_place_info().get_gid(DEVICE_ELEMENT::NONE, tile.x, tile.y, z);
}

inline XY tile_of(const CDB_ATOM_NODE* atom)
{
    return PLACE_DB::get()->get_base_xy_from_atom(atom).value();
}

inline PICOSECONDS worst_slack(STA_SCOPE scope = STA_SCOPE::setup())
{
    return STA_SLACK_CALCULATOR().get_summary(scope).worst_slack.value();
}

/// The elements from the driver to the sink.
inline std::vector<GID> route_of(const CDB_RE_ROUTING& routing, const CDB_ATOM_ITERM* sink)
{
    std::vector<GID> elements;
    for (RECORD_ID record : routing.path_to(routing.find(sink))) {
        if (routing.is_element(record))
            elements.push_back(routing.get_gid(record));
    }
    return elements;
}
