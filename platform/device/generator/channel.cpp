#include "platform/device/generator/channel.h"

namespace {

struct WIRE_TYPE {
    DEVICE_ELEMENT kind;
    int length;
    int exit_spacing;
};

// Of twelve tracks, nine have length 4, two have length 1 and one is long.
WIRE_TYPE wire_type(DIRECTION direction, int track)
{
    using enum DEVICE_ELEMENT;
    const bool horizontal = is_horizontal(direction);
    if (track % 12 == 11)
        return horizontal ? WIRE_TYPE{H12, 12, 4} : WIRE_TYPE{V8, 8, 4};
    if (track % 12 == 2 || track % 12 == 7)
        return {horizontal ? H1 : V1, 1, 1};
    return {horizontal ? H4 : V4, 4, 1};
}

} // namespace

DEV_CHANNEL::DEV_CHANNEL(int tracks) : m_tracks(tracks)
{
    for (const DIRECTION direction : WIRE_DIRECTIONS) {
        for (int track = 0; track < tracks; ++track) {
            const WIRE_TYPE type = wire_type(direction, track);
            for (int distance = type.exit_spacing; distance <= type.length; distance += type.exit_spacing) {
                auto& exits = distance == type.length ? m_ending : m_passing;
                exits[index_of(direction)].push_back(static_cast<int>(m_exits.size()));
                m_exits.push_back({direction, track, distance});
            }
        }
    }
}

DEVICE_ELEMENT DEV_CHANNEL::get_kind(DIRECTION direction, int track)
{
    return wire_type(direction, track).kind;
}

int DEV_CHANNEL::get_full_length(DIRECTION direction, int track)
{
    return wire_type(direction, track).length;
}
