#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

/// How many wires of one type have each delay, in picoseconds. It is never asked anything while it is empty.
class FTCL_DELAY_DISTRIBUTION {
public:
    void add(float delay, size_t count);
    size_t size() const { return m_size; }

    std::vector<float> compute_percentiles(const std::vector<int>& percentiles) const;
    /// Draws the histogram on the debug channel, and answers it as the text of a file.
    std::string write_histogram(std::string_view type_name, size_t num_buckets) const;

private:
    /// The delay at that index if all were listed in rising order.
    float at(size_t index) const;

    std::map<float, size_t> m_counts;
    size_t m_size = 0;
};
