#pragma once

#include "platform/core/enums/dat_timing_models.h"
#include "platform/core/enums/sta_path_analysis.h"
#include "platform/device/fdi_timing_model.h"

#include <span>
#include <vector>

/// A corner as callers name and list it. The device's model of the corner holds what it stands for.
class TDB_TIMING_MODEL {
public:
    explicit TDB_TIMING_MODEL(TDB_CORNER corner) : m_corner(corner) {}

    /// DEFAULT gives the corner that delays are stated at.
    static TDB_TIMING_MODEL create_default_timing_model(DAT_TIMING_MODELS kind = DAT_TIMING_MODELS::DEFAULT);
    /// Every corner of the device's parts, in the order in which the device lists them.
    static std::vector<TDB_TIMING_MODEL> get_list_of_timing_models();

    TDB_CORNER get_corner() const { return m_corner; }
    std::string_view get_debug_string() const { return model().name; }
    /// Such a corner has no setup or recovery checks.
    bool is_hold_only_corner() const { return model().is_hold_only; }

    bool operator==(const TDB_TIMING_MODEL&) const = default;

private:
    const FDI_TIMING_MODEL& model() const { return FDI_TIMING_MODEL::get_timing_model(m_corner); }

    TDB_CORNER m_corner;
};

using TDB_TIMING_MODELS = std::vector<TDB_TIMING_MODEL>;

TDB_TIMING_MODELS tdb_timing_models_of(std::span<const TDB_CORNER> corners);
using STA_PATH_ANALYSIS_TYPES = std::vector<STA_DO_LONG_OR_SHORT_PATH_ANALYSIS>;

/// The corners that the timer has loaded, those that it analyses, and the one that questions without a corner are
/// about. The analysis has slacks only for corners that are both loaded and chosen for it.
///
/// The times of all four corners are computed side by side in one pass, since every delay is scaled from that of the
/// slow hot corner. So neither loading nor choosing corners makes anything stale: the choice decides which slacks
/// exist.
class TDB_CORNER_MANAGER {
public:
    /// Every corner loaded and analysed, for long and short paths.
    TDB_CORNER_MANAGER();
    /// One such for the life of the process, for an analysis of its own that must time as a new process would.
    static const TDB_CORNER_MANAGER& every_corner();

    /// In the order in which they were loaded.
    const TDB_TIMING_MODELS& get_loaded_timing_models() const { return m_loaded; }
    bool has_corner(const TDB_TIMING_MODEL& model) const;
    /// The model must be loaded.
    TDB_CORNER get_internal_corner(const TDB_TIMING_MODEL& model) const;
    /// Adds those that are missing, at the end.
    void load(std::span<const TDB_TIMING_MODEL> models);
    /// Unloads every corner. The choice of corners for the analysis is kept for when they are loaded again.
    void clear();
    /// Back to the state that a process starts in: every corner loaded and analysed, the default one current.
    void reset() { *this = {}; }

    TDB_CORNER get_current_corner() const { return m_current; }
    void change_corner(TDB_CORNER corner) { m_current = corner; }

    const TDB_TIMING_MODELS& get_corners_for_analysis() const { return m_analysed; }
    const STA_PATH_ANALYSIS_TYPES& get_long_or_short_path_types() const { return m_types; }
    /// One type for each model. The models are loaded if they are not.
    void set_corners_for_analysis(const TDB_TIMING_MODELS& models, const STA_PATH_ANALYSIS_TYPES& types);

    /// Whether the analysis has every corner, with all the checks that each one can have, as in a new process.
    bool analyses_every_corner() const { return m_checks == every_corner().m_checks; }

    /// Whether the analysis has this corner, and checks of that length there.
    bool analyses(TDB_CORNER corner, bool is_long_path) const
    {
        return (m_checks[index_of(corner)] & (is_long_path ? LONG : SHORT)) != 0;
    }

private:
    static constexpr uint8_t LONG = 1;
    static constexpr uint8_t SHORT = 2;

    void update_checks();

    TDB_TIMING_MODELS m_loaded;
    TDB_TIMING_MODELS m_analysed;
    STA_PATH_ANALYSIS_TYPES m_types;
    TDB_CORNER m_current = TDB_CORNER::SLOW_HOT;
    PER_CORNER<uint8_t> m_checks{}; ///< Of the corners both loaded and analysed.
};
