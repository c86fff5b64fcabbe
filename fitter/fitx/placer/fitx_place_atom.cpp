#include "fitter/fitx/placer/fitx_place_atom.h"

#include "fitter/fitx/debug_print.h"
#include "fitter/fitx/failure.h"
#include "fitter/fitx/placer/fitx_location.h"
#include "fitter/fitx/stage/fitx_util.h"

#include <algorithm>

namespace {

template <typename... ARGS>
[[noreturn]] void refuse(std::string_view format, const ARGS&... arguments)
{
    fitx_trace(format, arguments...);
    fitx_fail(format, arguments...);
}

CDB_ATOM_NODE* require_atom(const FITX_ATOM_KEY& key, std::string_view complaint)
{
    const CDB_ATOM_NETLIST& netlist = *fitx_env().get_atom_netlist();
    const ATOM_ID* id = std::get_if<ATOM_ID>(&key);
    const std::string name = id ? std::to_string(index_of(*id)) : std::get<std::string>(key);
    CDB_ATOM_NODE* atom = id ? netlist.get_atom_by_id(*id) : fitx_find_atom_by_name(name, netlist);
    if (!atom || atom->is_hierarchy_boundary())
        refuse(complaint, name);
    return atom;
}

void print_valid_elements()
{
    std::vector<DEVICE_ELEMENT> elements = enum_values<DEVICE_ELEMENT>();
    std::erase(elements, DEVICE_ELEMENT::NONE);
    std::ranges::sort(elements);
    fitx_trace("Valid Dev ELEMENTS:");
    for (const DEVICE_ELEMENT element : elements)
        fitx_trace("%s", enum_name(element));
}

DEVICE_ELEMENT require_element(std::string_view name)
{
    const DEVICE_ELEMENT element = enum_from_name<DEVICE_ELEMENT>(name).value_or(DEVICE_ELEMENT::NONE);
    if (element != DEVICE_ELEMENT::NONE)
        return element;
    const std::string complaint = stl_sprintf("dev element %s not found", name);
    fitx_trace("%s", complaint);
    print_valid_elements();
    fitx_fail("%s", complaint);
}

} // namespace

void fitx_place_atom(const FITX_ATOM_KEY& key, XY tile, int z, int i, std::string_view element_name)
{
    CDB_ATOM_NODE* atom = require_atom(key, "could not find atom %s");
    const GID gid =
        fitx_device().get_gid({require_element(element_name), tile, z, i < 0 ? std::nullopt : std::optional(i)});
    if (gid == GID::NONE && i < 0)
        refuse("No valid place gid found for dev elem %s and x %d, y %d , z %d", element_name, tile.x, tile.y, z);
    if (gid == GID::NONE)
        refuse("No valid route gid found for dev elem %s and x %d, y %d , z %d, i %d", element_name, tile.x, tile.y, z,
               i);
    atom->set_location_index(gid);
}

void fitx_place_atom(const FITX_ATOM_KEY& key, GID gid, std::string_view element_name)
{
    CDB_ATOM_NODE* atom = require_atom(key, "could not find atom %s");
    require_element(element_name);
    atom->set_location_index(gid);
}

void fitx_place_atom(const FITX_ATOM_KEY& key, std::string_view location_text)
{
    CDB_ATOM_NODE* atom = require_atom(key, "atom %s not found");
    const std::optional<FITX_ATOM_LOCATION> location = fitx_parse_location(location_text, fitx_device());
    if (!location)
        refuse("location %s not found", location_text);
    fitx_place_atom_at(atom, *location);
}
