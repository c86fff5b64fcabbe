#include "fitter/ftcl/edits/ftcl_eco_connect.h"
#include "fitter/ftcl/edits/ftcl_eco_names.h"
#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/placement/ftcl_eco_locations.h"
#include "fitter/ftcl/placement/ftcl_eco_place_candidate.h"
#include "fitter/ftcl/placement/ftcl_eco_place_checks.h"
#include "fitter/ftcl/placement/ftcl_eco_place_node.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/engines/editor/vcm_util.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cut_lcell_util.h"

namespace {

// A pin of the device stands for its buffer: there is no room for a LUT between the two.

CDB_ATOM_ITERM* find_sink(const std::string& name)
{
    CDB_ATOM_ITERM* sink = ftcl_eco_iterm_operand(name);
    return sink && sink->get_my_node()->is(ATOM_TYPE::PIN) ? ftcl_eco_get_port_iterm(sink) : sink;
}

CDB_ATOM_OTERM* find_driver(const std::string& name)
{
    CDB_ATOM_OTERM* driver = ftcl_eco_get_oterm_by_name(name);
    return driver && driver->get_my_node()->is(ATOM_TYPE::PIN) ? ftcl_eco_get_port_oterm(driver) : driver;
}

/// The netlist of the wire LUT; null when it cannot be made there.
CDB_ATOM_NETLIST* find_netlist(const std::string& name, const CDB_ATOM_NODE* driver, const CDB_ATOM_NODE* sink)
{
    CDB_ATOM_NETLIST* netlist = ftcl_eco_get_netlist_for_name(name);
    if (!netlist)
        ftcl_eco_post_error("ECO: Unable to create name \"%s\" under any name hierarchy.", name);
    else if (driver->get_parent_netlist() != netlist || sink->get_parent_netlist() != netlist)
        ftcl_eco_post_msg(ftcl_msg_eco_atom_not_in_same_netlist(driver->get_string_hpath(), name));
    else if (!netlist->is_modifiable())
        ftcl_debug_print("Wirelut %s cannot be created inside a read-only partition", name);
    else
        return netlist;
    return nullptr;
}

/// The sink, and on request the other inputs of its netlist that its pin serves. Only its route tells of them.
std::vector<CDB_ATOM_ITERM*> collect_sinks(CDB_ATOM_ITERM* sink, bool with_shared)
{
    std::vector<CDB_ATOM_ITERM*> sinks{sink};
    if (with_shared) {
        for (CDB_ATOM_ITERM* sharer : VCM_UTIL::get_shared_tlp_iterms(sink, ftcl_eco_get_routing()))
            if (sharer->get_source(CDB_TRAVERSE::LOCAL) == sink->get_source(CDB_TRAVERSE::LOCAL))
                sinks.push_back(sharer);
    }
    return sinks;
}

void wire_up(CDB_ATOM_NODE* wirelut, CDB_ATOM_OTERM* driver, const std::vector<CDB_ATOM_ITERM*>& sinks)
{
    FTCL_ECO_CONTEXT& context = FTCL_ECO_CONTEXT::get();
    context.vcm.insert_atom(wirelut);
    context.connect(wirelut->iterms().front(), driver, true, false, false);
    for (CDB_ATOM_ITERM* sink : sinks)
        context.connect(sink, wirelut->get_single_oterm(), true, sink->is_inverted(), false);
}

/// It stays unplaced when no tile has room.
void place_wirelut(CDB_ATOM_NODE* wirelut, const std::string& name, const std::vector<XY>& tiles, bool search_chip)
{
    FTCL_ECO_PLACEMENT_FAILURE_STATS stats;
    for (const XY tile : tiles) {
        ftcl_debug_print("find_location_at_xy(%d,%d)", tile.x, tile.y);
        const GID site = ftcl_eco_find_site(wirelut, tile, stats);
        if (site != GID::NONE && FTCL_ECO_CONTEXT::get().set_location(wirelut, site))
            return;
    }
    if (search_chip)
        place_in_box(wirelut, ftcl_eco_get_whole_die_box(), {.check_routing = ftcl_eco_others_are_placed(wirelut)});
    else if (!tiles.empty())
        ftcl_eco_post_msg(stats.post_message(name, ftcl_eco_region_to_string(BBOX::at(tiles.back()), true)));
}

/// The tile that the user asks for, then the sink's and the driver's. None for coordinates that cannot be read.
std::optional<std::vector<XY>> choose_tiles(const std::string& location, const CDB_ATOM_NODE* sink,
                                            const CDB_ATOM_NODE* driver)
{
    const std::optional<std::vector<int>> asked = ftcl_eco_read_coordinates(ftcl_eco_find_coordinates(location, "XY"));
    if (!asked)
        return std::nullopt;
    std::vector<XY> tiles;
    if (!asked->empty())
        tiles.push_back({asked->front(), asked->back()});
    for (const CDB_ATOM_NODE* neighbour : {sink, driver}) {
        if (const std::optional<XY> tile = ftcl_eco_get_node_xy(neighbour))
            tiles.push_back(*tile);
    }
    return tiles;
}

bool ftcl_eco_vcm_add_wirelut(ATCL_ARGS& args)
{
    const std::string& sink_name = ftcl_eco_arg(args, 1);
    std::string name = ftcl_eco_arg(args, 2);
    const std::string& location = ftcl_eco_arg(args, 3);
    const std::string& driver_name = ftcl_eco_arg(args, 4);
    ftcl_debug_print("add_wirelut( %s, %s, %s, %s )", sink_name, name, location, driver_name);

    CDB_ATOM_ITERM* sink = find_sink(sink_name);
    if (!sink)
        return false;
    CDB_ATOM_OTERM* driver = driver_name.empty() ? sink->get_source(CDB_TRAVERSE::LOCAL) : find_driver(driver_name);
    if (!driver)
        return ftcl_eco_refuse("Disconnected iterm: %s", sink_name);
    CDB_ATOM_NETLIST* netlist = find_netlist(name, driver->get_my_node(), sink->get_my_node());
    if (!netlist)
        return false;
    const std::optional<std::vector<XY>> tiles = choose_tiles(location, sink->get_my_node(), driver->get_my_node());
    if (!tiles)
        return false;

    const std::vector<CDB_ATOM_ITERM*> sinks = collect_sinks(sink, ftcl_eco_subcommand(args) == "add_wirelut_tlp");
    HDB_INSTANCE_NAME* iname = ftcl_eco_make_unique_name(name, "eco_wirelut", *netlist);
    CDB_ATOM_NODE* wirelut = CUT_LCELL_UTIL::create_wire_lcell_atom(netlist, iname);
    wire_up(wirelut, driver, sinks);
    place_wirelut(wirelut, name, *tiles, location == "search_chip");
    l_eco_state.last_iterm = sink;
    return true;
}

const FTCL_ECO_SUBCOMMANDS l_subcommands{
    {"add_wirelut", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_add_wirelut},
    {"add_wirelut_tlp", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_add_wirelut},
};

} // namespace
