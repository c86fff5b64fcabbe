// The commands that show and verify the placement database and the port maps.

#include "fitter/ftcl/debug/descriptions.h"
#include "fitter/ftcl/debug/design_wrapper.h"
#include "fitter/ftcl/frame/commands.h"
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

    explicit FTCL_U2B_WRAPPER(const CDB_CHIP_DB_ENTRY& chip) : FTCL_DESIGN_WRAPPER(chip)
    {
        ftcl_print("FTCL_U2B_WRAPPER CTor");
        ftcl_print("FTCL_U2B_WRAPPER Getting netlist...");
        ftcl_print("FTCL_U2B_WRAPPER Ready");
    }

    /// None when there is no such terminal; empty when it takes no pin.
    std::optional<std::vector<GID>> get_portmap_gids(std::string_view path, std::string_view port, bool is_output,
                                                     int index) const
    {
        return is_output ? collect_port_gids(find_oterm(path, port, index))
                         : collect_port_gids(find_iterm(path, port, index));
    }

    /// Whether the locations of the atoms and the placement database agree. Prints each difference.
    bool verify_placedb() const
    {
        const PLACE_DB& placement = get_chip().get_place_db();
        std::map<GID, ATOMS> by_block;
        int bad_gids = 0;
        for (CDB_ATOM_NODE* atom : get_atoms()) {
            const GID location = atom->get_location_index();
            if (!atom->is_placed())
                continue;
            if (placement.get_atom(location) == atom) {
                by_block[block_of(placement, location)].push_back(atom);
            } else {
                ftcl_print("PlaceDB placement mismatch {} {} : {}", atom->get_string_hpath(), location, GID::NONE);
                ++bad_gids;
            }
        }

        size_t bad_sets = 0;
        for (const auto& [block, atoms] : by_block) {
            const ATOMS held = atoms_in_block_of(placement, block);
            if (std::is_permutation(atoms.begin(), atoms.end(), held.begin(), held.end()))
                continue;
            const std::string both = join_names("DBCM atoms: ", atoms) + join_names("\nPlaceDB atoms: ", held);
            for (const CDB_ATOM_NODE* atom : atoms) {
                ftcl_print("Mismatch at gid {}", atom->get_location_index());
                ftcl_write_line(both);
            }
            bad_sets += atoms.size();
        }
        ftcl_print("verify_placedb #bad_gids: {} #bad_sets: {}", bad_gids, bad_sets);
        return bad_gids == 0 && bad_sets == 0;
    }

private:
    template <typename TERMINAL>
    static std::optional<std::vector<GID>> collect_port_gids(const TERMINAL* terminal)
    {
        if (!terminal)
            return std::nullopt;
        const GID pin = U2B2_PORT_MAP_DB::get_pin(terminal);
        return pin == GID::NONE ? std::vector<GID>() : std::vector{pin};
    }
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
        ftcl_print("Specify one of the options. See -help");
        return args.error("");
    }
    const bool passed = FTCL_U2B_WRAPPER::get().verify_placedb();
    ftcl_print("PlaceDB verification completed. Status {}", passed ? "PASSED" : "FAILED");
    return passed ? args.ok() : args.error("");
}

int fit_rpt_portmap(ATCL_ARGS& args)
{
    ftcl_require_project();
    const int index = args.get_int_arg_option("idx").value_or(0);
    const std::optional<std::vector<GID>> gids = FTCL_U2B_WRAPPER::get().get_portmap_gids(
        args.get_one_arg_option("atom"), args.get_one_arg_option("term"), args.get_no_arg_option("out"), index);
    if (!gids) {
        ftcl_print("fit_rpt_portmap failed to resolve u2b");
        return args.error("");
    }
    for (const GID gid : *gids)
        ftcl_print_rt_elem(ftcl_project_device().get_route_info(), gid);
    return args.ok();
}
