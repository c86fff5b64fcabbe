#pragma once

#include "platform/core/enums/family.h"
#include "platform/core/geometry.h"
#include "platform/timing/tdb_node.h"

#include <optional>
#include <unordered_map>

using FDRGN_RESYN_DELAY_STRUCT = TDB_DELAYS;
/// The delays of the clock edges, by the clock input at which each starts. It is never walked.
using FDRGN_SKEW_MAP = std::unordered_map<const CDB_ATOM_ITERM*, FDRGN_RESYN_DELAY_STRUCT>;

enum class FDRGN_SKEW_ACTION { RESTORE, RESET };

/// None unless the atom has an early placement.
std::optional<XY> fdrgn_early_tile_of(const CDB_ATOM_NODE* atom);

/// The timing that resynthesis works with: estimated delays on the connections and, with RACAD (retiming-aware timing),
/// skews on the registers that stand for what retiming will do later.
class FDRGN_RESYN_TIMING {
public:
    /// With `physical`, delays follow from the early placement where there is one.
    FDRGN_RESYN_TIMING(FAMILY family, bool physical);

    bool is_racad_enabled() const { return m_is_racad_enabled; }

    /// Without `skews`, RACAD finds new ones. `reset_globals` makes the global clocks ideal.
    void perform_timing_analysis(const std::string& title, const FDRGN_SKEW_MAP* skews, bool reset_globals) const;

    static FDRGN_SKEW_MAP get_skews();
    /// Whether it found an edge for each of them.
    static bool set_or_reset_skews(const FDRGN_SKEW_MAP& skews, FDRGN_SKEW_ACTION action);

    /// Sets the skews and the delays of all but global connections to 0.
    void clear_timing(const FDRGN_SKEW_MAP* skews) const;
    void remove_racad_timing() const;

private:
    struct DELAY_COUNTS {
        int physical = 0;
        int non_physical = 0;
    };

    void set_ic_delays(bool reset_globals) const;
    PICOSECONDS get_ic_delay(const CDB_ATOM_ITERM* iterm, DELAY_COUNTS& counts) const;
    void run_sta_command(const std::string& title) const;

    bool m_is_physical;
    /// Tcl, run after each analysis.
    std::string m_sta_command;
    bool m_is_racad_enabled;
};
