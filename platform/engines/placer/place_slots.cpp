#include "platform/engines/placer/place_slots.h"

#include "platform/device/block_layout.h"
#include "platform/device/dev_device.h"
#include "platform/placement/place_db.h"

#include <algorithm>

namespace {

constexpr std::array l_slot_kinds{
    DEVICE_ELEMENT::LAB,
    DEVICE_ELEMENT::RAM_BLOCK,
    DEVICE_ELEMENT::DSP_SLICE,
    DEVICE_ELEMENT::IO_PAD_SITE,
    DEVICE_ELEMENT::PLL_SITE,
    DEVICE_ELEMENT::PERIPHERY_SITE,
    DEVICE_ELEMENT::CLOCK_BUFFER_SITE,
    DEVICE_ELEMENT::CLOCK_GATE_SITE,
    DEVICE_ELEMENT::CLOCK_PULSE_SITE,
};

bool sites_are_free(GID first, int count)
{
    for (int n = 0; n < count; ++n)
        if (!PLACE_DB::get()->is_free(block_gid(index_of(first) + n)))
            return false;
    return true;
}

} // namespace

PLACE_SLOTS::PLACE_SLOTS(GEN_RANDOM& random) : m_bounds(PLACE_DB::get()->get_device().get_bounds())
{
    for (const DEVICE_ELEMENT kind : l_slot_kinds)
        add_kind(kind, random);
    m_is_promised.assign(m_slots.size(), false);
}

void PLACE_SLOTS::add_kind(DEVICE_ELEMENT element, GEN_RANDOM& random)
{
    const DYGR_PLACE_INFO& places = PLACE_DB::get()->get_device().get_place_info();
    KIND& kind = m_kinds[element];
    kind.nearest.resize(tile_index({m_bounds.x_max, m_bounds.y_max}) + 1);
    for (const GID gid : places.get_locations(element)) {
        const DYGR_PLACE_BLOCK& block = *places.get_block(gid);
        const GID first_site = block.is_top_level() ? place_site_of(gid, 0) : gid;
        const int cell_sites = element == DEVICE_ELEMENT::IO_PAD_SITE ? IO_CELL_PLACES : 1;
        if (!sites_are_free(first_site, block.is_top_level() ? block.sub_block_count : cell_sites))
            continue;
        KIND::RUN& run = kind.nearest[tile_index(block.get_xy())];
        if (run.count++ == 0)
            run.first = size();
        kind.queue.push_back(size());
        m_by_first_site.emplace(first_site, size());
        m_slots.push_back({first_site, block.get_xy(), block.implementation == ATOM_MODE::MLAB, PLACE_GROUP::NO_SLOT});
    }

    for (const int slot : kind.queue) {
        const XY above{m_slots[slot].tile.x, m_slots[slot].tile.y + CHAIN_STEP};
        if (m_bounds.contains(above) && kind.nearest[tile_index(above)].count > 0)
            m_slots[slot].above = kind.nearest[tile_index(above)].first;
    }
    spread_to_empty_tiles(kind);
    // Pins spread around the die. LABs fill it from one end, which leaves whole columns to later chains, and they leave
    // the LUTRAM columns to the last.
    if (element == DEVICE_ELEMENT::LAB)
        std::stable_partition(kind.queue.begin(), kind.queue.end(),
                              [this](int slot) { return !m_slots[slot].holds_lutram; });
    else
        random.shuffle(kind.queue);
}

void PLACE_SLOTS::spread_to_empty_tiles(KIND& kind) const
{
    std::vector<XY> reached;
    for (const int slot : kind.queue)
        if (kind.nearest[tile_index(m_slots[slot].tile)].first == slot)
            reached.push_back(m_slots[slot].tile);
    for (size_t next = 0; next < reached.size(); ++next) {
        const XY from = reached[next];
        for (const XY to :
             {XY{from.x - 1, from.y}, XY{from.x + 1, from.y}, XY{from.x, from.y - 1}, XY{from.x, from.y + 1}}) {
            if (!m_bounds.contains(to) || kind.nearest[tile_index(to)].count > 0)
                continue;
            kind.nearest[tile_index(to)] = kind.nearest[tile_index(from)];
            reached.push_back(to);
        }
    }
}

int PLACE_SLOTS::count_free(DEVICE_ELEMENT kind, const PLACE_AREA& area) const
{
    const std::vector<int>& slots = of_kind(kind).queue;
    return static_cast<int>(std::count_if(slots.begin(), slots.end(), [&](int slot) {
        return !m_is_promised[slot] && area.contains(m_slots[slot].tile);
    }));
}

bool PLACE_SLOTS::assign_anywhere(std::span<PLACE_GROUP> chain)
{
    KIND& kind = m_kinds.at(chain.front().kind);
    while (kind.first_free < kind.queue.size() && m_is_promised[kind.queue[kind.first_free]])
        ++kind.first_free;

    // A chain starts at the foot of a free stretch, so that it does not cut a column into pieces too short for others.
    if (chain.size() > 1) {
        const int first_of_kind = kind.queue.empty() ? 0 : *std::min_element(kind.queue.begin(), kind.queue.end());
        for (size_t n = 0; n < kind.queue.size(); ++n)
            if (assign(chain, first_of_kind + static_cast<int>(n)))
                return true;
        return false;
    }
    for (size_t n = kind.first_free; n < kind.queue.size(); ++n)
        if (assign(chain, kind.queue[n]))
            return true;
    return false;
}

bool PLACE_SLOTS::assign_at(std::span<PLACE_GROUP> chain, GID first_site)
{
    const auto found = m_by_first_site.find(first_site);
    return found != m_by_first_site.end() && assign(chain, found->second);
}

bool PLACE_SLOTS::assign(std::span<PLACE_GROUP> chain, int first_slot)
{
    int slot = first_slot;
    for (const PLACE_GROUP& group : chain) {
        if (slot == PLACE_GROUP::NO_SLOT || m_is_promised[slot] || !suits(slot, group))
            return false;
        slot = m_slots[slot].above;
    }
    slot = first_slot;
    for (PLACE_GROUP& group : chain) {
        group.slot = slot;
        m_is_promised[slot] = true;
        slot = m_slots[slot].above;
    }
    return true;
}
