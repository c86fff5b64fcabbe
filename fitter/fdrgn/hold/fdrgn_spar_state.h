#pragma once

#include "fitter/fdrgn/hold/fdrgn_spar_history.h"
#include "fitter/fdrgn/hold/fdrgn_spar_timing.h"
#include "platform/engines/editor/vcm.h"

#include <map>

/// What the steps of one IRSPAR run work on.
struct SPAR_STATE {
    SPAR_STATE(const SPAR_SETTINGS& run_settings, CDB_CHIP_DB_ENTRY& chip_entry);

    /// The editor's timing mode outside the wire-LUT step.
    VCM_IMPLEMENT_STA_MODE sta_mode() const;
    /// Whether a connection is rerouted together with all others on its LAB line.
    bool rips_up_lab_lines() const;
    /// Implements the pending edits, and says how that went on the debug channel.
    VCM_RESULT implement(const VCM_IMPLEMENT_ARGS* args = nullptr);

    const SPAR_SETTINGS& settings;
    CDB_CHIP_DB_ENTRY& chip;
    VCM vcm;
    SPAR_TIMING timing;
    SPAR_HISTORY history;
    /// The most that a minimum budget may be of its maximum.
    const float budget_scale;

    // Of the running iteration
    int iteration = 0;
    SPAR_ARCS arcs;
    /// The connections that only just meet hold, each with whether it is beyond repair should it come to fail.
    std::map<CDB_ATOM_LOGICAL_PORT, std::pair<CDB_ATOM_ITERM*, bool>> hold_halo;
};
