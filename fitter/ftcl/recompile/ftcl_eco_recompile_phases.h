#pragma once

#include "platform/core/profiler.h"

#include <array>
#include <string_view>

/// Where the time of a recompile goes, beside loading the design, which comes before it.
enum class FTCL_RECOMPILE_PHASE { DIFFING, PLACING, TIMING, CHECKING, STORING };

inline constexpr std::array<std::string_view, 5> FTCL_RECOMPILE_PHASE_NAMES{"diffing", "placing and routing", "timing",
                                                                            "checking", "storing"};

/// Adds its lifetime to the profile bin of the phase. Phases do not nest.
class FTCL_RECOMPILE_PHASE_SCOPE {
public:
    explicit FTCL_RECOMPILE_PHASE_SCOPE(FTCL_RECOMPILE_PHASE phase)
        : m_scope("FTCL_RECOMPILE", FTCL_RECOMPILE_PHASE_NAMES[static_cast<size_t>(phase)])
    {
    }

private:
    GEN_PROFILE_SCOPE m_scope;
};

/// The seconds of each phase so far in this process, in the order of FTCL_RECOMPILE_PHASE.
inline std::array<double, FTCL_RECOMPILE_PHASE_NAMES.size()> ftcl_recompile_phase_seconds()
{
    std::array<double, FTCL_RECOMPILE_PHASE_NAMES.size()> seconds{};
    for (const GEN_PROFILE_BIN& bin : gen_profile_bins())
        for (size_t phase = 0; phase < seconds.size(); ++phase)
            if (bin.module == "FTCL_RECOMPILE" && bin.name == FTCL_RECOMPILE_PHASE_NAMES[phase])
                seconds[phase] += bin.seconds;
    return seconds;
}
