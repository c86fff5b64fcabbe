#include "platform/placement/location_constraints.h"

#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/placement/place_db.h"

#include <algorithm>

BBOX FMAIN_XACTO_REGION::get_bounding_box() const
{
    BBOX bounds;
    for (const BBOX& box : boxes) {
        if (!box.is_valid())
            continue;
        bounds.extend({box.x_min, box.y_min});
        bounds.extend({box.x_max, box.y_max});
    }
    return bounds;
}

bool FMAIN_XACTO_REGION::contains(XY tile) const
{
    return std::any_of(boxes.begin(), boxes.end(), [tile](const BBOX& box) { return box.contains(tile); });
}

size_t PLACE_CONSTRAINTS::add_region(FMAIN_XACTO_REGION region)
{
    m_regions.push_back(std::move(region));
    CDB_JOURNAL::get().record([this] { m_regions.pop_back(); });
    return m_regions.size() - 1;
}

const FMAIN_LOCATION_CONSTRAINT& PLACE_CONSTRAINTS::get(ATOM_ID atom) const
{
    static const FMAIN_LOCATION_CONSTRAINT none;
    const auto found = m_by_atom.find(atom);
    return found == m_by_atom.end() ? none : found->second;
}

void PLACE_CONSTRAINTS::set(ATOM_ID atom, FMAIN_LOCATION_CONSTRAINT constraint)
{
    CDB_JOURNAL::get().record([this, atom, before = get(atom)] { set(atom, before); });
    if (constraint.has_constraint())
        m_by_atom[atom] = std::move(constraint);
    else
        m_by_atom.erase(atom);
}

void PLACE_CONSTRAINTS::lock(ATOM_ID atom, CONSTRAINT_SOURCE source, const FMAIN_LOCKED_CONSTRAINT& where)
{
    FMAIN_LOCATION_CONSTRAINT constraint = get(atom);
    if (where.has_constraint())
        constraint.locked[source] = where;
    else
        constraint.locked.erase(source);
    set(atom, std::move(constraint));
}

void PLACE_CONSTRAINTS::clear()
{
    CDB_JOURNAL::get().record([this, before = *this] { *this = before; });
    m_regions.clear();
    m_by_atom.clear();
}

FMAIN_LOCKED_CONSTRAINT PLACE_CONSTRAINTS::get_locked_for_set(ATOM_ID atom, CONSTRAINT_SOURCE source) const
{
    const FMAIN_LOCATION_CONSTRAINT& constraint = get(atom);
    if (source != CONSTRAINT_SOURCE::ANY_LOCKED_AREA && source != CONSTRAINT_SOURCE::EFFECTIVE_LOCATION) {
        const auto found = constraint.locked.find(source);
        return found == constraint.locked.end() ? FMAIN_LOCKED_CONSTRAINT{} : found->second;
    }

    std::optional<BBOX> common;
    GID site = GID::NONE;
    if (constraint.region)
        common = m_regions.at(*constraint.region).get_bounding_box();
    for (const auto& [from, where] : constraint.locked) {
        common = common ? common->intersection(where.box) : where.box;
        if (where.is_specified_exactly())
            site = where.site;
    }
    return {common.value_or(BBOX{}), site};
}

bool PLACE_CONSTRAINTS::allows(ATOM_ID atom, XY tile) const
{
    const FMAIN_LOCATION_CONSTRAINT& constraint = get(atom);
    if (constraint.region && !m_regions.at(*constraint.region).contains(tile))
        return false;
    return std::all_of(constraint.locked.begin(), constraint.locked.end(),
                       [tile](const auto& entry) { return entry.second.box.contains(tile); });
}

bool PLACE_CONSTRAINTS::allows(ATOM_ID atom, GID site) const
{
    const FMAIN_LOCATION_CONSTRAINT& constraint = get(atom);
    if (!constraint.has_constraint())
        return true;
    for (const auto& [from, where] : constraint.locked)
        if (where.is_specified_exactly() && where.site != site)
            return false;
    const std::optional<XY> tile = PLACE_DB::get()->get_xy_from_gid(site);
    return tile && allows(atom, *tile);
}
