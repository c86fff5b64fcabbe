#include "fitter/fdrgn/dsp/fdrgn_mac_merge_physical_pairs.h"

#include "fitter/fdrgn/debug_print.h"

#include <algorithm>
#include <span>

namespace {

using MAC_INFO = FDRGN_MAC_MERGE_MAC_INFO;
using PAIR = FDRGN_MAC_MERGE_PAIR;
using COLUMN = std::span<MAC_INFO* const>;

/// Of an odd number of MACs, the one to leave single so that the widest pair is as narrow as it can be.
size_t find_index_to_skip(COLUMN column)
{
    const auto distance_at = [column](size_t index) {
        return std::abs(column[index]->apl.y - column[index + 1]->apl.y);
    };
    const size_t pairs = column.size() / 2;
    std::vector<int> widest_after(pairs + 1);
    for (size_t pair = pairs; pair-- > 0;)
        widest_after[pair] = std::max(widest_after[pair + 1], distance_at(2 * pair + 1));

    size_t best = 0;
    int best_widest = widest_after.front();
    int widest_before = 0;
    for (size_t pair = 1; pair <= pairs; ++pair) {
        widest_before = std::max(widest_before, distance_at(2 * pair - 2));
        if (const int widest = std::max(widest_before, widest_after[pair]); widest < best_widest) {
            best = 2 * pair;
            best_widest = widest;
        }
    }
    return best;
}

class PAIR_MAKER {
public:
    PAIR_MAKER(int grid_area, bool verbose) : m_grid_area(grid_area), m_verbose(verbose) {}

    void add_group(const std::vector<MAC_INFO*>& group)
    {
        for (auto start = group.begin(), end = start; start != group.end(); start = end) {
            const int x = (*start)->apl.x;
            trace("Make mergeable pairs: column: %d", x);
            for (; end != group.end() && (*end)->apl.x == x; ++end)
                trace("Adding mac %d to column %d", (*end)->id(), x);
            trace("About to pair within column %d", x);
            pair_within_column({start, end});
        }
    }

    std::vector<PAIR> sort_merging_pairs()
    {
        std::stable_sort(m_pairs.begin(), m_pairs.end(), [](const SIZED_PAIR& a, const SIZED_PAIR& b) {
            return std::pair(a.size, a.pair.first->mode) < std::pair(b.size, b.pair.first->mode);
        });
        std::vector<PAIR> pairs;
        for (const auto& [size, pair] : m_pairs) {
            trace("Pair: mac %d | mac %s", pair.first->id(), pair.second ? std::to_string(pair.second->id()) : "None");
            pairs.push_back(pair);
        }
        return pairs;
    }

private:
    struct SIZED_PAIR {
        int size;
        PAIR pair;
    };

    void trace(std::string_view format, const auto&... arguments) const
    {
        if (m_verbose)
            fdrgn_debug_print(format, arguments...);
    }

    void pair_within_column(COLUMN column)
    {
        const bool is_odd = column.size() % 2 == 1;
        const size_t skipped = is_odd ? find_index_to_skip(column) : column.size();
        trace(is_odd ? "Odd number of macs" : "Even number of macs");
        for (size_t index = 0; index < column.size();) {
            const bool is_single = index == skipped;
            MAC_INFO* first = column[index++];
            const PAIR pair{first, is_single ? nullptr : column[index++]};
            if (is_single)
                trace("Skipping mac %d", first->id());
            else
                trace("Pairing mac %d and mac %d", first->id(), pair.second->id());
            m_pairs.push_back({get_size(pair), pair});
        }
    }

    int room_of(const MAC_INFO& mac) const
    {
        return mac.location_constraint.is_valid() ? fdrgn_area_of(mac.location_constraint) : m_grid_area;
    }

    int get_size(const PAIR& pair) const
    {
        if (!pair.second) {
            trace("Merging size: MAC %d. Single mac: size=%d", pair.first->id(), room_of(*pair.first));
            return room_of(*pair.first);
        }
        trace("Merging size: MAC %d and %d", pair.first->id(), pair.second->id());
        const BBOX& second = pair.second->location_constraint;
        const BBOX common = pair.first->location_constraint.intersection(second);
        if (!common.is_valid()) {
            const int size = std::min(room_of(*pair.first), room_of(*pair.second));
            trace("No Overlap: size=%d", size);
            return size;
        }

        const auto extent = [](const BBOX& box) { return 1.0 * (box.x_max - box.x_min) * (box.y_max - box.y_min); };
        // A box of one column or one row has no extent to take a share of.
        const bool is_flat = extent(second) == 0;
        const double ratio =
            is_flat ? 1.0 * fdrgn_area_of(common) / fdrgn_area_of(second) : extent(common) / extent(second);
        const int size = is_flat ? fdrgn_area_of(common) : static_cast<int>(ratio * fdrgn_area_of(second));
        trace("Overlap: size=%d, bbox2 points=%d, ratio=%lf", size, fdrgn_area_of(second), ratio);
        return size;
    }

    int m_grid_area;
    bool m_verbose;
    std::vector<SIZED_PAIR> m_pairs;
};

} // namespace

std::vector<PAIR> fdrgn_make_mergeable_pairs(const std::vector<std::vector<MAC_INFO*>>& groups, int grid_area,
                                             bool verbose)
{
    PAIR_MAKER maker(grid_area, verbose);
    for (const std::vector<MAC_INFO*>& group : groups)
        maker.add_group(group);
    return maker.sort_merging_pairs();
}
