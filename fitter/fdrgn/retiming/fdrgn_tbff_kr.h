#pragma once

#include "fitter/fdrgn/retiming/fdrgn_tbff_borrow_windows.h"
#include "fitter/fdrgn/retiming/fdrgn_tbff_optimization.h"
#include "platform/timing/tdb_netlist.h"

#include <optional>

/// One register of a group.
struct TBFF_REGISTER_INFO {
    using SLACKS = PER_CORNER<std::optional<PICOSECONDS>>;

    CDB_ATOM_NODE* m_atom;
    const TDB_NODE* m_tdb_node;
    TBFF_PULSE_SOURCE m_pulse_source_kind;
    RECORD_ID m_pmux_id;          ///< The routing record of its pulse source, which names its group.
    SLACKS m_hold_slack_before{}; ///< Before any pulse was widened.
};

/// The full optimization. Registers with one pulse source form a group and share its width, and so do all the pulse
/// muxes of a tile. Each group is opened as far as hold allows, and then closed as far as its borrowing allows.
class TBFF_OPTIMIZATION_KR : public TBFF_OPTIMIZATION_BASE {
public:
    explicit TBFF_OPTIMIZATION_KR(FITCC_ENV* env);

protected:
    using LEVEL = TDC_PULSE_WIDTH_ENUM;
    using REGISTERS = std::vector<TBFF_REGISTER_INFO>;

    // fdrgn_tbff_groups.cpp

    void undo() override;
    /// Hold-only corners too: widening a pulse costs hold slack there.
    TDB_TIMING_MODELS get_timing_models() const override;
    void collect_pmux_groups();
    /// Writes the level of its group on each register.
    void apply_pulse_widths(const REGISTERS& registers);
    /// Appends the registers that must follow an unmodifiable group.
    void add_fix_up_registers(REGISTERS& changes) const;

private:
    struct SURVEY;

    void add_register(const TDB_NODE& keeper, SURVEY& survey);
    void add_unmodifiable_register(RECORD_ID source, LEVEL level, SURVEY& survey);
    void settle_block(XY tile, const std::vector<RECORD_ID>& sources, const SURVEY& survey);
    bool follow_unmodifiable_groups(XY tile, const std::vector<RECORD_ID>& sources, const SURVEY& survey);
    bool is_same_width(LEVEL a, LEVEL b) const;
    /// Without three widths, the two lowest levels are one.
    LEVEL narrowest() const { return m_has_three_pulse_widths ? LEVEL::TDC_PULSE_WIDTH_0 : LEVEL::TDC_PULSE_WIDTH_1; }
    void make_groups_uniform();

    // fdrgn_tbff_pulse_widths.cpp

    void optimize() override;
    void measure_hold_slack();
    void widen_pulse_widths();
    void compute_optimal_borrow() const;
    void collect_optimal_borrow();
    void tighten_pulse_widths();
    void recheck_hold_violations();

    LEVEL find_widest_level(const TBFF_REGISTER_INFO& reg, LEVEL present) const;
    LEVEL find_needed_level(const TBFF_REGISTER_INFO& reg, LEVEL present) const;
    std::vector<RECORD_ID> find_new_hold_violations() const;
    void set_level(RECORD_ID group, LEVEL level, REGISTERS& changes);

    bool m_has_three_pulse_widths = false;
    /// Every corner that the full mode analyses. The fix-up mode makes them too, but only analyses its own.
    TDB_TIMING_MODELS m_timing_models;
    PER_CORNER<TBFF_PULSE_VALUES> m_pulse_values{};
    /// The groups that may be optimized.
    std::map<RECORD_ID, REGISTERS> m_pmux_groups;
    /// The present level of every modifiable group.
    std::map<RECORD_ID, LEVEL> m_tlb_to_pw;
    REGISTERS m_fix_up_registers;
    TDB_BORROW_DB m_optimal_borrow;
};

/// Borrows nothing. It only gives the groups of a tile the width of an unmodifiable group in that tile.
class TBFF_OPTIMIZATION_KR_LE_FIX_UP_ONLY final : public TBFF_OPTIMIZATION_KR {
public:
    using TBFF_OPTIMIZATION_KR::TBFF_OPTIMIZATION_KR;

private:
    void optimize() override;
    TDB_TIMING_MODELS get_timing_models() const override { return setup_timing_models(); }
};
