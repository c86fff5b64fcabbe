#pragma once

#include "platform/core/enums/constraint_source.h"
#include "platform/core/geometry.h"
#include "platform/core/ids.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class CDB_ATOM_NODE;

/// A named area that its members must stay in.
struct FMAIN_XACTO_REGION {
    std::string name;
    std::vector<BBOX> boxes;

    BBOX get_bounding_box() const;
    bool contains(XY tile) const;
};

/// One source's demand on where an atom stands.
struct FMAIN_LOCKED_CONSTRAINT {
    BBOX box;
    GID site = GID::NONE; ///< Set when the very site is given.

    bool has_constraint() const { return box.is_valid(); }
    bool is_specified_exactly() const { return site != GID::NONE; }
};

struct FMAIN_LOCATION_CONSTRAINT {
    std::map<CONSTRAINT_SOURCE, FMAIN_LOCKED_CONSTRAINT> locked;
    std::optional<size_t> region; ///< Index into the list of regions.

    bool has_locked_constraint() const { return !locked.empty(); }
    bool has_corral() const { return region.has_value(); }
    bool has_constraint() const { return has_locked_constraint() || has_corral(); }
};

/// Where atoms may stand. The chip entry holds the design's; snapshots keep them; changes are journaled.
class PLACE_CONSTRAINTS {
public:
    const std::vector<FMAIN_XACTO_REGION>& get_regions() const { return m_regions; }
    size_t add_region(FMAIN_XACTO_REGION region);

    const FMAIN_LOCATION_CONSTRAINT& get(ATOM_ID atom) const;
    const std::map<ATOM_ID, FMAIN_LOCATION_CONSTRAINT>& all() const { return m_by_atom; }
    void set(ATOM_ID atom, FMAIN_LOCATION_CONSTRAINT constraint);
    void lock(ATOM_ID atom, CONSTRAINT_SOURCE source, const FMAIN_LOCKED_CONSTRAINT& where);
    void clear(ATOM_ID atom) { set(atom, {}); }
    void clear();
    /// Clears for good: this one is not journaled.
    void forget(ATOM_ID atom) { m_by_atom.erase(atom); }

    /// ANY_LOCKED_AREA and EFFECTIVE_LOCATION give what all sources and the region's bounding box have in common.
    FMAIN_LOCKED_CONSTRAINT get_locked_for_set(ATOM_ID atom, CONSTRAINT_SOURCE source) const;
    bool allows(ATOM_ID atom, XY tile) const;
    bool allows(ATOM_ID atom, GID site) const;

private:
    std::vector<FMAIN_XACTO_REGION> m_regions;
    std::map<ATOM_ID, FMAIN_LOCATION_CONSTRAINT> m_by_atom;
};
