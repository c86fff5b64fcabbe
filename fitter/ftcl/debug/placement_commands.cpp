// The commands that show and verify the placement database and the port maps.

#include "fitter/ftcl/debug/descriptions.h"
#include "fitter/ftcl/debug/design_wrapper.h"
#include "fitter/ftcl/frame/commands.h"
#include "platform/fitter/cut_dev_dygr_dbcm_util.h"
#include "platform/placement/place_db.h"
#include "platform/placement/port_map.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>
#include <map>

namespace {

using ATOMS = std::vector<CDB_ATOM_NODE*>;

/// The top-level block around a site. A fabric-register site is a block of its own.
GID block_of(const PLACE_DB& placement, GID gid)
{
    return is_routing_gid(gid) ? gid : placement.get_device().get_place_info().get_top_level_gid(gid);
}

ATOMS atoms_in_block_of(const PLACE_DB& placement, GID gid)
{
    if (!is_routing_gid(gid))
        return placement.get_atoms_in_bcm(block_of(placement, gid));
    return placement.get_atom(gid) ? ATOMS{placement.get_atom(gid)} : ATOMS();
}

/// Nothing, not even the label, for no atoms.
std::string join_names(std::string_view label, const ATOMS& atoms)
{
    std::string text;
    for (const CDB_ATOM_NODE* atom : atoms)
        text.append(atom == atoms.front() ? label : ", ").append(atom->get_string_hpath());
    return text;
}

class FTCL_U2B_WRAPPER : public FTCL_DESIGN_WRAPPER {
public:
    static FTCL_U2B_WRAPPER& get() { return instance<FTCL_U2B_WRAPPER>(); }

    explicit FTCL_U2B_WRAPPER(const CDB_CHIP_DB_ENTRY& chip)
        : FTCL_DESIGN_WRAPPER(chip), m_dbcm_util(cut_dev_obtain_dygr_dbcm_util(chip.get_place_db().get_device()))
    {
        ftcl_print("FTCL_U2B_WRAPPER CTor");
        ftcl_print("FTCL_U2B_WRAPPER Getting netlist...");
        ftcl_print("FTCL_U2B_WRAPPER Ready");
    }

    /// None when there is no such terminal; empty when it takes no pin.
    std::optional<std::vector<GID>> get_portmap_gids(std::string_view path, std::string_view port, bool is_output,
                                                     int index) const
    {
        const CDB_ATOM_LOGICAL_PORT logical = is_output ? CDB_ATOM_LOGICAL_PORT(find_oterm(path, port, index))
                                                        : CDB_ATOM_LOGICAL_PORT(find_iterm(path, port, index));
        if (!logical.is_valid())
            return std::nullopt;
        return collect_port_gids(logical);
    }

    std::vector<GID> collect_port_gids(const CDB_ATOM_LOGICAL_PORT& port) const
    {
        return U2B2_PORT_MAP_DB::get(*get_chip().get_atom_netlist(), port, U2B2_PORT_MAP_TYPE::ROUTING_PORTS);
    }

    /// Whether the locations of the atoms, the placement database and the instances of the device agree. Prints each
    /// difference.
    bool verify_placedb() const
    {
        const PLACE_DB& placement = get_chip().get_place_db();
        const ATOMS atoms = get_atoms();
        std::map<int32_t, ATOMS> by_instance;
        int bad_gids = 0;
        for (CDB_ATOM_NODE* atom : atoms) {
            const GID location = atom->get_location_index();
            if (location == GID::NONE)
                continue;
            const GID held_at = placement.get_atom_gid(atom);
            if (location != held_at) {
                ftcl_print("PlaceDB placement mismatch {} {} : {}", atom->get_string_hpath(), location, held_at);
                ++bad_gids;
            } else if (const int32_t instance = instance_of(held_at); instance != CUT_DEV_DYGR_DBCM_UTIL::INVALID) {
                // A place that lies in no instance has no set: the check below names each atom on one.
                by_instance[instance].push_back(atom);
            }
        }

        // Once for each atom, so that a block whose sets differ counts as often as it has atoms.
        int bad_sets = 0;
        for (const CDB_ATOM_NODE* atom : atoms) {
            const GID gid = atom->get_location_index();
            if (gid == GID::NONE || gid != placement.get_atom_gid(atom))
                continue;
            const auto entry = by_instance.find(instance_of(gid));
            const ATOMS held = atoms_in_block_of(placement, gid);
            if (entry == by_instance.end()) {
                ftcl_print("Failed to find gid {}", gid);
                ++bad_sets;
            } else if (!std::is_permutation(entry->second.begin(), entry->second.end(), held.begin(), held.end())) {
                ftcl_print("Mismatch at gid {}", gid);
                ftcl_write_line(join_names("DBCM atoms: ", entry->second) + join_names("\nPlaceDB atoms: ", held));
                ++bad_sets;
            }
        }
        ftcl_print("verify_placedb #bad_gids: {} #bad_sets: {}", bad_gids, bad_sets);
        return bad_gids == 0 && bad_sets == 0;
    }

private:
    int32_t instance_of(GID gid) const { return m_dbcm_util->get_top_level_dbcm_instance_id(gid); }

    std::shared_ptr<const CUT_DEV_DYGR_DBCM_UTIL> m_dbcm_util;
};

} // namespace

int fit_rpt_bcm_atoms(ATCL_ARGS& args)
{
    ftcl_require_project();
    if (!args.get_one_arg_option("gid").empty()) {
        const GID gid = ftcl_get_gid_option(args, "gid");
        const ATOMS atoms = atoms_in_block_of(ftcl_project_chip().get_place_db(), gid);
        ftcl_print("ftcl_rpt_bcm_atoms for gid {}", gid);
        ftcl_print("Atoms {} : {}", atoms.size(), join_names("", atoms));
        return args.ok();
    }
    if (!args.get_no_arg_option("verify")) {
        return ftcl_fail(args, "Specify one of the options. See -help");
    }
    const bool passed = FTCL_U2B_WRAPPER::get().verify_placedb();
    if (!passed)
        return ftcl_fail(args, "PlaceDB verification completed. Status FAILED");
    ftcl_print("PlaceDB verification completed. Status PASSED");
    return args.ok();
}

int fit_rpt_portmap(ATCL_ARGS& args)
{
    ftcl_require_project();
    const int index = args.get_int_arg_option("idx").value_or(0);
    const std::optional<std::vector<GID>> gids = FTCL_U2B_WRAPPER::get().get_portmap_gids(
        args.get_one_arg_option("atom"), args.get_one_arg_option("term"), args.get_no_arg_option("out"), index);
    if (!gids) {
        return ftcl_fail(args, "fit_rpt_portmap failed to resolve u2b");
    }
    for (const GID gid : *gids)
        ftcl_print_rt_elem(ftcl_project_device().get_route_info(), gid);
    return args.ok();
}
