#pragma once

#include <cstdint>
#include <iterator>
#include <utility>

// SplitMix64. The standard distributions differ between library versions; this gives one result for one seed anywhere.
class GEN_RANDOM {
public:
    explicit GEN_RANDOM(uint64_t seed = 1) : m_state(seed) {}

    uint64_t next()
    {
        uint64_t bits = m_state += 0x9e3779b97f4a7c15;
        bits = (bits ^ (bits >> 30)) * 0xbf58476d1ce4e5b9;
        bits = (bits ^ (bits >> 27)) * 0x94d049bb133111eb;
        return bits ^ (bits >> 31);
    }

    // In [0, limit), for a limit of at most 2^32.
    uint32_t below(uint64_t limit) { return static_cast<uint32_t>((next() >> 32) * limit >> 32); }
    // In [low, high].
    int between(int low, int high) { return static_cast<int>(int64_t{low} + below(int64_t{high} - low + 1)); }
    // In [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
    bool chance(double probability) { return unit() < probability; }

    template <typename ITEMS>
    decltype(auto) pick(ITEMS&& items)
    {
        return items[below(std::size(items))];
    }

    template <typename ITEMS>
    void shuffle(ITEMS& items)
    {
        for (size_t left = std::size(items); left > 1; --left)
            std::swap(items[left - 1], items[below(left)]);
    }

private:
    uint64_t m_state;
};
