#pragma once

#include <random>
#include <utility>
#include <vector>

/// Always the same order for the same length. Written out, since std::shuffle differs between standard libraries.
template <class VALUE>
void ftcl_eco_shuffle(std::vector<VALUE>& values, uint32_t seed = 1)
{
    std::mt19937 generator(seed);
    for (size_t count = values.size(); count > 1; --count)
        std::swap(values[count - 1], values[generator() % count]);
}
