#include "fitter/ftcl/debug/delay_distribution.h"

#include "fitter/ftcl/frame/debug_print.h"
#include "platform/core/internal_error.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

/// The last bin reaches a little past the largest delay, so that it holds it.
constexpr float RANGE_MARGIN = 1.05F;
constexpr size_t STARS_IN_FULLEST_BIN = 70;

} // namespace

void FTCL_DELAY_DISTRIBUTION::add(float delay, size_t count)
{
    m_counts[delay] += count;
    m_size += count;
}

float FTCL_DELAY_DISTRIBUTION::at(size_t index) const
{
    for (const auto& [delay, count] : m_counts) {
        if (index < count)
            return delay;
        index -= count;
    }
    return m_counts.rbegin()->first;
}

std::vector<float> FTCL_DELAY_DISTRIBUTION::compute_percentiles(const std::vector<int>& percentiles) const
{
    ftcl_debug_print("Sorted %d delays. Start %f, End %f", m_size, at(0), at(m_size - 1));
    std::vector<float> values;
    for (const int itarget : percentiles) {
        MSG_ASSERT(itarget >= 0 && itarget <= 100);
        const auto target = static_cast<float>(itarget);
        const size_t index = static_cast<size_t>(static_cast<float>(m_size) * target) / 100;
        values.push_back(at(index));
        ftcl_debug_print("Delay at %.f percentile (index %d) : %f", target, index, values.back());
    }
    return values;
}

std::string FTCL_DELAY_DISTRIBUTION::write_histogram(std::string_view type_name, size_t num_buckets) const
{
    MSG_ASSERT(num_buckets > 0);
    const float smallest = at(0);
    const float largest = at(m_size - 1);
    const float step = (largest * RANGE_MARGIN - smallest) / static_cast<float>(num_buckets);
    ftcl_debug_print("Generating histogram data for %d bins, ranging %3.fps to %3.fps in steps of %3.1fps", num_buckets,
                     smallest, largest, step);

    std::vector<size_t> bins(num_buckets);
    for (const auto& [delay, count] : m_counts) {
        const size_t bin = step > 0 ? static_cast<size_t>((delay - smallest) / step) : 0;
        MSG_ASSERT_TEXT(bin < num_buckets, fmt::format("{:f} -> index {} vs {}", delay, bin, num_buckets));
        bins[bin] += count;
    }

    const size_t scale = std::max<size_t>(*std::max_element(bins.begin(), bins.end()) / STARS_IN_FULLEST_BIN, 1);
    ftcl_debug_print("Delay spread for %s (one * represents %d wires):", type_name, scale);
    std::string text = "Delay,Count\n";
    for (size_t bin = 0; bin < num_buckets; ++bin) {
        const float lower_edge = static_cast<float>(bin) * step + smallest;
        ftcl_debug_print("[%d] %3.fps: %s", bin, lower_edge, std::string(bins[bin] / scale, '*'));
        text += fmt::format("{:g},{}\n", lower_edge, bins[bin]);
    }
    return text;
}
