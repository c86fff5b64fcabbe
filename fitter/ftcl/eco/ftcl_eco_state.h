#pragma once

#include "platform/core/picoseconds.h"
#include "platform/engines/editor/vcm_results.h"
#include "platform/netlist/cdb_journal.h"

#include <optional>
#include <string>
#include <string_view>

/// The last switch of incremental timing, so that an undo past it can switch back.
struct FTCL_ECO_IDAT_SWITCH {
    CHECKPOINT_ID checkpoint_id;
    bool value;
    /// Its context has ended, so no undo can reach it any more.
    bool is_final = false;
};

/// What a stored design needs of its source. A design that had them when it was loaded and has lost all of one is of
/// no use to store: they all come from the source, and no edit brings them back.
struct FTCL_ECO_ESSENTIALS {
    bool has_cells = false;
    bool has_pins = false;
    bool has_outputs = false;
};

/// The modes and last results of the ECO layer. They outlive the context.
struct FTCL_ECO_ENGINE_STATE {
    /// What "-" stands for. Held by value, since the terminal may be deleted or undone.
    CDB_ATOM_LOGICAL_PORT last_iterm;
    VCM_RESULT last_result;
    std::optional<FTCL_ECO_IDAT_SWITCH> idat_switch;
    VCM_IMPLEMENT_STA_MODE run_sta = VCM_IMPLEMENT_STA_MODE::PERFORM_ANALYSIS_ONLY;
    bool batch = false;
    bool run_idat = true;
    bool silent = false;
    bool auto_legalize = false;
    bool suppress_errors = false;
    bool design_committed = false;
    /// The journal's position when the design was loaded for editing or the last ECO command ended. A change made
    /// since that still stands came from a command of another package.
    CHECKPOINT_ID settled = 0;
    FTCL_ECO_ESSENTIALS loaded_essentials;
    /// The fabric registers that borrowed time in the design as it was stored. The load takes borrowing back, so a
    /// session's slacks are without it, and a commit that does not borrow again stores the design without it.
    int borrowing_registers = 0;
    /// The worst setup slack of the design as it was stored, so that a commit can say that its changes made it worse.
    std::optional<PICOSECONDS> stored_worst_setup_slack;
    /// The corner that the user was last told the slack queries answer for, in this loaded design.
    std::string noted_slack_corner;
};

extern FTCL_ECO_ENGINE_STATE l_eco_state;

/// Whether `command` may run with its timing-driven `option` now, or at all where `option` is empty. If not, the user
/// is told why.
bool ftcl_eco_check_timing_available(bool others_are_placed, std::string_view command, std::string_view option);
