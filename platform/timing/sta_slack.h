#pragma once

#include "platform/device/fdi_timing_model.h"

#include <compare>
#include <optional>

enum class STA_CHECK : uint8_t { SETUP, HOLD, RECOVERY, REMOVAL };

constexpr bool is_long_path_check(STA_CHECK check)
{
    return check == STA_CHECK::SETUP || check == STA_CHECK::RECOVERY;
}

/// The clocks of a design are numbered from 1. This stands for a port that only a minimum delay constrains.
constexpr int STA_NO_CLOCK = 0;

/// The clocks that launch and capture a path.
struct TDC_INCR_WNS_DOMAIN {
    int src_clock_id = STA_NO_CLOCK;
    int dst_clock_id = STA_NO_CLOCK;

    auto operator<=>(const TDC_INCR_WNS_DOMAIN&) const = default;
};

/// The least slack of the whole paths through a node or an edge, for one check, corner and pair of clocks.
struct STA_SLACK {
    PICOSECONDS slack;
    STA_CHECK check;
    TDB_CORNER corner;
    TDC_INCR_WNS_DOMAIN domain;

    bool is_long_path_analysis() const { return is_long_path_check(check); }
    auto operator<=>(const STA_SLACK&) const = default;
};

/// Which slacks a question is about. The fast corners have no long-path checks.
struct STA_SCOPE {
    static constexpr unsigned ALL_CHECKS = 0b1111;

    unsigned checks = ALL_CHECKS;     ///< Bit n stands for STA_CHECK n.
    std::optional<TDB_CORNER> corner; ///< All, if none.

    static constexpr unsigned bit(STA_CHECK check) { return 1U << static_cast<int>(check); }
    static STA_SCOPE only(STA_CHECK check, std::optional<TDB_CORNER> corner = {}) { return {bit(check), corner}; }
    /// Setup with recovery.
    static STA_SCOPE setup(std::optional<TDB_CORNER> corner = {})
    {
        return {bit(STA_CHECK::SETUP) | bit(STA_CHECK::RECOVERY), corner};
    }
    /// Hold with removal.
    static STA_SCOPE hold(std::optional<TDB_CORNER> corner = {})
    {
        return {bit(STA_CHECK::HOLD) | bit(STA_CHECK::REMOVAL), corner};
    }

    bool has(STA_CHECK check) const { return (checks & bit(check)) != 0; }
    bool has(TDB_CORNER other) const { return !corner || corner == other; }
};
