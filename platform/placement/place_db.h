#pragma once

#include "platform/core/enums/atom_type.h"
#include "platform/core/geometry.h"
#include "platform/netlist/cdb_observer.h"

#include <memory>
#include <optional>

class CDB_ATOM_NETLIST;
class DEV_DEVICE;

/// Who stands where: an index over the locations of the live atoms of the current design. It follows every move by
/// itself. Queries take routing gids too, and answer none for a gid or tile that does not exist.
class PLACE_DB : private CDB_OBSERVER {
public:
    /// Null while no design is loaded.
    static PLACE_DB* get();

    /// For the chip entry, which owns the only one.
    explicit PLACE_DB(const DEV_DEVICE& device);
    ~PLACE_DB() override;
    /// Null empties it, reserved resources too.
    void attach(const CDB_ATOM_NETLIST* top);
    /// Whether it holds a design.
    bool is_initialized() const;

    const DEV_DEVICE& get_device() const;

    /// If an illegal placement has put several atoms there, the one with the lowest id.
    CDB_ATOM_NODE* get_atom(GID gid) const;
    /// Where it holds the atom; NONE where it holds it nowhere, as for a location that the device does not have.
    GID get_atom_gid(const CDB_ATOM_NODE* atom) const;
    /// Those on the sub-locations of a top-level block, by z.
    std::vector<CDB_ATOM_NODE*> get_atoms_in_bcm(GID block) const;
    /// Those of the tile's block, then the fabric registers on the tile's routing elements.
    std::vector<CDB_ATOM_NODE*> get_atoms_at(XY tile, ATOM_TYPE type = ATOM_TYPE::ANY) const;
    /// Those on the six places of the logic element that holds `gid`; none outside LABs.
    std::vector<CDB_ATOM_NODE*> get_ale_atoms_of(GID gid) const;
    std::optional<XY> get_xy_from_gid(GID gid) const;
    std::optional<XY> get_base_xy_from_atom(const CDB_ATOM_NODE* atom) const;

    /// Sites and routing elements that belong to the hidden part of a black-boxed partition. No engine may take one. A
    /// reserved site closes its whole LAB.
    void set_reserved(const std::vector<GID>& gids);
    bool is_reserved(GID gid) const;
    bool is_free(GID gid) const { return !get_atom(gid) && !is_reserved(gid); }

private:
    void on_atom_added(CDB_ATOM_NODE& atom) override;
    void on_atom_removed(CDB_ATOM_NODE& atom) override;
    void on_atom_moved(CDB_ATOM_NODE& atom, GID old_location) override;
    void on_design_replaced() override;

    struct INDEX;
    std::unique_ptr<INDEX> m_index;
};
