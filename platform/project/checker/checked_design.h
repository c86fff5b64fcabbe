#pragma once

#include "platform/core/enums/snapshot.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_netlist.h"

#include <fmt/format.h>

class CDB_RE_ROUTING;

/// The design as the checks see it, and the faults that they have found.
class CHECKED_DESIGN {
public:
    CHECKED_DESIGN(const DEV_DEVICE& device, const CDB_ATOM_NETLIST& top, SNAPSHOT stage);

    const DEV_DEVICE& get_device() const { return m_device; }
    const DYGR_ROUTE_INFO& get_graph() const { return m_device.get_route_info(); }
    const CDB_ATOM_NETLIST& get_top() const { return m_top; }
    /// Without boxes and boundary ports.
    const std::vector<CDB_ATOM_NODE*>& get_atoms() const { return m_atoms; }
    bool must_be_planned() const { return m_stage >= SNAPSHOT::PLANNED; }
    bool must_be_placed() const { return m_stage >= SNAPSHOT::PLACED; }
    bool must_be_routed() const { return m_stage >= SNAPSHOT::ROUTED; }

    /// Null unless the atom stands on a sub-location of a block.
    const DYGR_PLACE_BLOCK* get_site(const CDB_ATOM_NODE* atom) const;

    std::string name(const CDB_ATOM_NODE* atom) const { return atom->get_string_hpath(); }
    std::string name(const CDB_ATOM_OTERM* oterm) const { return oterm ? oterm->get_string_hpath() : "nothing"; }
    std::string name(const CDB_ATOM_ITERM* iterm) const;
    std::string name(GID gid) const;

    /// Atoms, terminals and gids among the arguments are printed by name.
    template <typename... ARGS>
    void report(std::string_view format, const ARGS&... args)
    {
        m_faults.push_back(fmt::format(fmt::runtime(format), printable(args)...));
    }
    bool has_faults() const { return !m_faults.empty(); }
    std::vector<std::string> take_faults() { return std::move(m_faults); }

private:
    template <typename VALUE>
    auto printable(const VALUE& value) const
    {
        if constexpr (requires { name(value); })
            return name(value);
        else
            return value;
    }

    const DEV_DEVICE& m_device;
    const CDB_ATOM_NETLIST& m_top;
    SNAPSHOT m_stage;
    std::vector<CDB_ATOM_NODE*> m_atoms;
    std::vector<std::string> m_faults;
};

/// The atoms that planning places: pads, their buffers, PLLs, clock blocks and the other blocks of the periphery.
bool checker_is_periphery(const CDB_ATOM_NODE* atom);

void checker_check_netlist(CHECKED_DESIGN& design);
void checker_check_placement(CHECKED_DESIGN& design);
void checker_check_routing(CHECKED_DESIGN& design, const CDB_RE_ROUTING& routing);
