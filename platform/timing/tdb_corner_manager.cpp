#include "platform/timing/tdb_corner_manager.h"

#include "platform/core/internal_error.h"

#include <algorithm>

TDB_TIMING_MODEL TDB_TIMING_MODEL::create_default_timing_model(DAT_TIMING_MODELS kind)
{
    MSG_ASSERT(kind == DAT_TIMING_MODELS::DEFAULT);
    return TDB_TIMING_MODEL(TDB_CORNER::SLOW_HOT);
}

TDB_TIMING_MODELS TDB_TIMING_MODEL::get_list_of_timing_models()
{
    return tdb_timing_models_of(TDB_CORNERS);
}

TDB_TIMING_MODELS tdb_timing_models_of(std::span<const TDB_CORNER> corners)
{
    return {corners.begin(), corners.end()};
}

TDB_CORNER_MANAGER::TDB_CORNER_MANAGER()
    : m_loaded(TDB_TIMING_MODEL::get_list_of_timing_models()),
      m_analysed(m_loaded),
      m_types(m_loaded.size(), STA_DO_LONG_OR_SHORT_PATH_ANALYSIS::BOTH)
{
    update_checks();
}

const TDB_CORNER_MANAGER& TDB_CORNER_MANAGER::every_corner()
{
    static const TDB_CORNER_MANAGER corners;
    return corners;
}

bool TDB_CORNER_MANAGER::has_corner(const TDB_TIMING_MODEL& model) const
{
    return std::ranges::find(m_loaded, model) != m_loaded.end();
}

TDB_CORNER TDB_CORNER_MANAGER::get_internal_corner(const TDB_TIMING_MODEL& model) const
{
    MSG_ASSERT(has_corner(model));
    return model.get_corner();
}

void TDB_CORNER_MANAGER::load(std::span<const TDB_TIMING_MODEL> models)
{
    for (const TDB_TIMING_MODEL& model : models)
        if (!has_corner(model))
            m_loaded.push_back(model);
    update_checks();
}

void TDB_CORNER_MANAGER::clear()
{
    m_loaded.clear();
    update_checks();
}

void TDB_CORNER_MANAGER::set_corners_for_analysis(const TDB_TIMING_MODELS& models, const STA_PATH_ANALYSIS_TYPES& types)
{
    MSG_ASSERT(models.size() == types.size());
    m_analysed = models;
    m_types = types;
    load(models);
}

void TDB_CORNER_MANAGER::update_checks()
{
    m_checks.fill(0);
    for (size_t index = 0; index < m_analysed.size(); ++index) {
        const TDB_TIMING_MODEL& model = m_analysed[index];
        if (!has_corner(model))
            continue;
        const bool has_long = sta_does_long_paths(m_types[index]) && !model.is_hold_only_corner();
        m_checks[index_of(model.get_corner())] |=
            (has_long ? LONG : 0) | (sta_does_short_paths(m_types[index]) ? SHORT : 0);
    }
}
