// Writes how the inputs of one LAB are fed, with their delays and slacks, and what its outputs drive.

#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/placement/ftcl_eco_locations.h"
#include "fitter/ftcl/placement/ftcl_eco_slacks.h"
#include "fitter/ftcl/queries/ftcl_eco_info.h"
#include "platform/core/sprintf.h"
#include "platform/device/dev_device.h"
#include "platform/device/lab_layout.h"
#include "platform/fitter/a2c_interface.h"
#include "platform/netlist/hdb_instance_name.h"
#include "platform/placement/block_legality.h"

#include <boost/algorithm/string/join.hpp>

#include <algorithm>
#include <map>

namespace {

/// Shortens paths: each enclosing hierarchy becomes n1, n2, ... in order of first use.
class FTCL_ECO_LAB_DUMP_ALIASES {
public:
    std::string get_alias(const HDB_INSTANCE_NAME* name)
    {
        const size_t number = m_numbers.try_emplace(name->get_parent(), m_numbers.size() + 1).first->second;
        return stl_sprintf("n%d|%s", number, name->get_unit_name());
    }

private:
    std::map<const HDB_INSTANCE_NAME*, size_t> m_numbers;
};

template <class TERMINAL>
std::string terminal_text(const TERMINAL* terminal, FTCL_ECO_LAB_DUMP_ALIASES& aliases)
{
    return stl_sprintf("%s:%s[%d]", aliases.get_alias(terminal->get_my_node()->get_instance_name()),
                       enum_name(terminal->get_port_type()), terminal->get_literal_index());
}

template <class TERMINAL>
std::string cell_port_text(const TERMINAL* terminal)
{
    return boost::algorithm::join(A2C_INTERFACE::get_atom_mapping(terminal), "/");
}

PICOSECONDS last_segment_delay(CDB_ATOM_ITERM* iterm)
{
    VODAZ::DELAY_BUDGETS delays;
    FTCL_ECO_CONTEXT::get().vcm.get_current_delays_for_connection(iterm, delays);
    return delays[iterm].empty() ? 0 : delays[iterm].back().max;
}

/// From the pin back to the source.
std::string path_text(const CDB_RE_ROUTING& routing, RECORD_ID leaf)
{
    std::string text;
    for (RECORD_ID record = leaf; record != RECORD_ID::NONE; record = routing.get_parent(record)) {
        if (routing.is_element(record))
            text += stl_sprintf("%s%u", text.empty() ? "" : " -> ", routing.get_gid(record));
    }
    return text;
}

/// Empty for an input that has no route.
std::string input_row(int z, CDB_ATOM_ITERM* iterm, FTCL_ECO_LAB_DUMP_ALIASES& aliases)
{
    const RECORD_ID leaf = ftcl_eco_get_routing().find(iterm);
    if (leaf == RECORD_ID::NONE)
        return {};
    const std::string terminal = terminal_text(iterm, aliases);
    const PICOSECONDS delay = last_segment_delay(iterm);
    const PICOSECONDS slack = ftcl_eco_get_iterm_wns(iterm);
    const std::string path = path_text(ftcl_eco_get_routing(), leaf);
    ftcl_debug_print("%d, %s, %d, %d, %s", z, terminal, delay, slack, path);
    return stl_sprintf("%d, %s, %s, %d, %d, %s\n", z, terminal, cell_port_text(iterm), delay, slack, path);
}

std::string output_row(int z, const CDB_ATOM_OTERM* oterm, FTCL_ECO_LAB_DUMP_ALIASES& aliases)
{
    const CDB_RE_ROUTING& routing = ftcl_eco_get_routing();
    std::string row = stl_sprintf("%d, %s, %s", z, terminal_text(oterm, aliases), cell_port_text(oterm));
    if (const RECORD_ID root = routing.find(oterm); root != RECORD_ID::NONE) {
        for (const RECORD_ID record : routing.subtree(root))
            if (routing.is_element(record))
                row += stl_sprintf(", %u", routing.get_gid(record));
    }
    return row + '\n';
}

std::string describe_lab(XY tile)
{
    const GID block = ftcl_eco_get_device().get_place_info().get_top_level_gid(tile);
    std::vector<PLACED_ATOM> atoms = block == GID::NONE ? std::vector<PLACED_ATOM>{} : place_occupants(block);
    std::erase_if(atoms, [](const PLACED_ATOM& placed) { return lab_is_fabric_place(placed.z); });

    FTCL_ECO_LAB_DUMP_ALIASES aliases;
    std::string text = "sub, input, delay, setup_slack, routing\n";
    for (const PLACED_ATOM& placed : atoms)
        for (CDB_ATOM_ITERM* iterm : placed.atom->iterms())
            text += input_row(placed.z, iterm, aliases);
    for (const PLACED_ATOM& placed : atoms)
        for (const CDB_ATOM_OTERM* oterm : placed.atom->oterms())
            text += output_row(placed.z, oterm, aliases);
    return text;
}

bool ftcl_eco_vcm_dump_lab(ATCL_ARGS& args)
{
    const uint32_t x = ftcl_eco_read_uint(ftcl_eco_arg(args, 1)).value_or(UINT32_MAX);
    const uint32_t y = ftcl_eco_read_uint(ftcl_eco_arg(args, 2)).value_or(UINT32_MAX);
    if (x == UINT32_MAX || y == UINT32_MAX)
        return ftcl_eco_refuse("Invalid location %s %s", ftcl_eco_arg(args, 1), ftcl_eco_arg(args, 2));
    const std::string file = ftcl_eco_arg(args, 3).empty() ? "lab.txt" : ftcl_eco_arg(args, 3);
    return ftcl_eco_write_query_file(file, describe_lab({static_cast<int>(x), static_cast<int>(y)}));
}

const FTCL_ECO_SUBCOMMANDS l_subcommands{{"dump_lab", FTCL_ECO_KIND::QUERY, ftcl_eco_vcm_dump_lab}};

} // namespace
