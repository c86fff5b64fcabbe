#pragma once

#include <cstdint>

/// Mixes numbers into a running digest. The order matters, and every bit of each reaches every bit of the result.
constexpr uint64_t tdb_digest(uint64_t digest, auto... numbers)
{
    const auto mix = [&digest](uint64_t number) {
        digest = (digest + number + 0x9E3779B97F4A7C15) * 0xBF58476D1CE4E5B9;
        digest = (digest ^ digest >> 29) * 0x94D049BB133111EB;
        digest ^= digest >> 32;
    };
    (mix(static_cast<uint64_t>(numbers)), ...);
    return digest;
}
