#pragma once

#include "fitter/ftcl/taps/ftcl_eco_tap.h"

#include <tcl.h>

#include <set>

/// Whether the connection that is being made is a tap's, and may therefore cross partition boundaries.
bool ftcl_eco_slk_is_connecting_taps();

/// Whether each tap shows its source, in the order of the list.
std::vector<bool> ftcl_eco_slk_verify_connections(const FTCL_ECO_TAPS& taps);

/// The passes that connect a list of taps. A tap that may not or cannot have its source is tied to ground.
class FTCL_ECO_TAP_CONNECTOR {
public:
    /// Reads the settings.
    FTCL_ECO_TAP_CONNECTOR(Tcl_Interp* interp, const FTCL_ECO_TAPS& taps);

    /// Only edits the netlist; a later stage routes it.
    void connect_early();
    /// Leaves the design legal. All taps are tried at once, then without those that are blamed for the failure, and
    /// these one at a time. Answers whether incremental delay annotation is still on.
    bool connect_and_legalize(bool use_idat);

    bool replaces_pipeline_ffs() const { return m_replace_ffs; }

private:
    enum class PASS { EARLY, NORMAL, FINAL };

    bool make_connections(PASS pass);
    void make_connection(const FTCL_ECO_TAP_CONNECTION& tap, const CDB_ATOM_NODE* port, PASS pass);
    bool must_tie(const FTCL_ECO_TAP_CONNECTION& tap, const CDB_ATOM_NODE* port, PASS pass) const;
    bool connect(const std::string& source_name, const CDB_ATOM_NODE* port) const;
    bool connect_to_ground(const CDB_ATOM_NODE* port) const;
    size_t replace_pipeline(const FTCL_ECO_TAP_CONNECTION& tap, const std::vector<CDB_ATOM_NODE*>& registers) const;
    bool has_failed_before(const CDB_ATOM_NODE* node) const;

    bool legalize_pass(const std::string& label);
    void run_pass(PASS pass, const std::string& label);
    void disable_idat();
    void note_unrouted_inputs();
    size_t blame_unrouted_taps(int iteration);
    size_t blame_bus_taps();

    Tcl_Interp* m_interp;
    const FTCL_ECO_TAPS& m_taps;

    const bool m_replace_ffs;
    const bool m_dont_tap_timing_dt;
    const bool m_allow_tap_sld_partition;
    const bool m_retry_using_pipelines;
    const bool m_retry_skip_failed_taps;
    const unsigned m_max_iterations;
    const unsigned m_max_blamed_at_once;
    const unsigned m_max_blamed_with_idat;

    bool m_use_idat = true;
    std::set<ATOM_ID> m_failed_ports;
    std::set<const CDB_ATOM_ITERM*> m_failed_iterms;
    /// The ports behind the inputs that the last pass could not route.
    std::vector<ATOM_ID> m_suspects;
    // Of the present pass.
    size_t m_found_ffs = 0;
    size_t m_replaced_ffs = 0;
};
