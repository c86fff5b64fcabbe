// The commands that look up and describe single places of the device.

#include "fitter/ftcl/debug/command_frame.h"
#include "fitter/ftcl/debug/descriptions.h"
#include "fitter/ftcl/frame/commands.h"
#include "platform/core/text.h"
#include "platform/inert/silicon_details.h"

#include <boost/regex.hpp>

namespace {

/// Coordinates too large for an int lie off the grid either way.
XY get_unsigned_tile(const ATCL_ARGS& args)
{
    return {static_cast<int>(*args.get_uint_arg_option("x")), static_cast<int>(*args.get_uint_arg_option("y"))};
}

XY get_tile(const ATCL_ARGS& args)
{
    return {*args.get_int_arg_option("x"), *args.get_int_arg_option("y")};
}

/// The blocks at -x and -y that have the z index -z, after a line that counts all those of the tile.
std::vector<GID> announce_blocks(const DYGR_PLACE_INFO& places, const ATCL_ARGS& args)
{
    const XY tile = get_unsigned_tile(args);
    const std::optional<unsigned> z = args.get_uint_arg_option("z");
    std::vector<GID> gids = places.get_gids_at(tile);
    ftcl_print("Found {} blocks at ({},{})", gids.size(), static_cast<unsigned>(tile.x), static_cast<unsigned>(tile.y));
    std::erase_if(gids, [&](GID gid) { return z && static_cast<unsigned>(places.get_block(gid)->z) != *z; });
    return gids;
}

int answer_mux_location(const ATCL_ARGS& args, const DYGR_ROUTE_INFO& graph, GID gid)
{
    const XY mux = graph.get_element(gid).get_mux_xy();
    return args.ok_list({std::to_string(mux.x), std::to_string(mux.y)});
}

int describe_element(const ATCL_ARGS& args, const DYGR_ROUTE_INFO& graph, GID gid)
{
    if (args.get_no_arg_option("tlpname")) {
        const std::optional<DYGR_BLOCK_PORT> port = graph.decode_block_port(gid);
        return args.ok(port ? port->name : "NULL");
    }
    if (args.get_no_arg_option("name"))
        return args.ok(fmt::format("{} alt_name:'{}'", graph.get_name(gid), dygr_get_alternative_name(gid)));

    if (!args.get_no_arg_option("mux_loc") && !args.get_no_arg_option("type") && !args.get_no_arg_option("dnhill")) {
        ftcl_print_rt_elem(graph, gid);
        return args.ok();
    }
    if (const std::optional<std::string> fault = ftcl_check_rt_elem(graph, gid))
        return args.error(*fault);
    if (args.get_no_arg_option("mux_loc"))
        return answer_mux_location(args, graph, gid);
    if (args.get_no_arg_option("type"))
        return args.ok(ftcl_element_name(graph.get_dev_element_from_gid(gid)));
    return ftcl_answer_gids(args, graph.fanout_gids(gid));
}

void print_ports(const DEV_DEVICE& device, GID block, bool outputs, const ATCL_ARGS& args)
{
    const DYGR_ROUTE_INFO& graph = device.get_route_info();
    for (const GID pin : ftcl_ports_of_block(device, block)) {
        const DYGR_BLOCK_PORT port = *graph.decode_block_port(pin);
        if (port.is_output == outputs &&
            (!args.is_option_given("port") || port.name == args.get_one_arg_option("port")))
            ftcl_print("  {} {} {} {}", outputs ? "OUT" : "IN ", port.name, pin, graph.get_name(pin));
    }
}

struct GID_QUERY {
    XY tile;
    std::optional<int> z;
    std::optional<int> index;
    std::optional<DEVICE_ELEMENT> kind;
};

std::vector<GID> list_of(GID gid)
{
    return gid == GID::NONE ? std::vector<GID>() : std::vector{gid};
}

std::vector<GID> find_blocks(const DYGR_PLACE_INFO& places, const GID_QUERY& query)
{
    if (query.kind && query.z)
        return list_of(places.get_gid(*query.kind, query.tile.x, query.tile.y, *query.z));
    std::vector<GID> gids = places.get_gids_at(query.tile);
    std::erase_if(gids, [&](GID gid) {
        const DYGR_PLACE_BLOCK& block = *places.get_block(gid);
        return (query.kind && block.kind != *query.kind) || (query.z && block.z != *query.z);
    });
    return gids;
}

std::vector<GID> find_elements(const DYGR_ROUTE_INFO& graph, const GID_QUERY& query)
{
    if (query.kind && query.index)
        return list_of(graph.get_gid(*query.kind, query.tile.x, query.tile.y, query.z.value_or(0), *query.index));
    std::vector<GID> gids = graph.gids_at(query.tile);
    std::erase_if(gids, [&](GID gid) { return query.kind && graph.get_dev_element_from_gid(gid) != *query.kind; });
    return gids;
}

bool passes_port_filter(const DYGR_ROUTE_INFO& graph, GID gid, const ATCL_ARGS& args)
{
    const bool wants_outputs = args.get_no_arg_option("out");
    if (!wants_outputs && !args.get_no_arg_option("in"))
        return true;
    const std::optional<DYGR_BLOCK_PORT> port = graph.decode_block_port(gid);
    return port && port->is_output == wants_outputs;
}

/// A routing node as timing reports name it: R for a row wire and C for a column wire, then the length.
struct NODE_NAME {
    std::string kind;
    std::array<int, 4> numbers; ///< x, y, z and index.

    static std::optional<NODE_NAME> parse(const std::string& text)
    {
        static const boost::regex pattern("([RC][0-9]+|LAB_RE)_X([0-9]+)_Y([0-9]+)_N([0-9]+)_I([0-9]+)");
        boost::smatch match;
        if (!boost::regex_match(text, match, pattern))
            return std::nullopt;

        NODE_NAME name{match.str(1), {}};
        if (name.kind != "LAB_RE")
            name.kind[0] = name.kind[0] == 'R' ? 'H' : 'V';
        int group = 2;
        for (int& number : name.numbers) {
            const std::optional<int> parsed = gen_parse_number<int>(match.str(group++));
            if (!parsed)
                return std::nullopt;
            number = *parsed;
        }
        return name;
    }
};

} // namespace

int fit_rpt_gid(ATCL_ARGS& args)
{
    const DEV_DEVICE& device = ftcl_project_device();
    const GID gid = ftcl_get_gid_option(args, "gid");
    if (is_routing_gid(gid))
        return describe_element(args, device.get_route_info(), gid);
    if (gid == GID::NONE) {
        ftcl_print("Gid {} is illegal.", gid);
    } else {
        ftcl_print("Gid {} represents a PLACE_BLOCK", gid);
        ftcl_print_place_block(device, gid);
    }
    return args.ok();
}

int fit_rpt_block(ATCL_ARGS& args)
{
    const DEV_DEVICE& device = ftcl_project_device();
    const GID gid = ftcl_get_gid_option(args, "gid");
    ftcl_print("ftcl_rpt_block {}", gid);
    if (!ftcl_check_place_block(gid))
        ftcl_print_place_block(device, gid);
    return args.ok();
}

int fit_rpt_blocks(ATCL_ARGS& args)
{
    const DEV_DEVICE& device = ftcl_project_device();
    for (const GID gid : announce_blocks(device.get_place_info(), args)) {
        ftcl_print_place_block(device, gid);
        ftcl_print("Top Level block gid: {}", device.get_place_info().get_top_level_gid(gid));
    }
    return args.ok();
}

int fit_rpt_route_nodes(ATCL_ARGS& args)
{
    const DYGR_ROUTE_INFO& graph = ftcl_project_device().get_route_info();
    const XY tile = get_tile(args);
    const bool use_mux_location = args.get_no_arg_option("use_mux_loc");
    std::vector<GID> gids;
    for (size_t index = 0; index < graph.size(); ++index) {
        const DYGR_ROUTE_ELEMENT& element = graph.get_element(routing_gid(index));
        if ((use_mux_location ? element.get_mux_xy() : element.get_xy()) == tile)
            gids.push_back(routing_gid(index));
    }
    if (args.get_no_arg_option("print_details"))
        for (const GID gid : gids)
            ftcl_print_rt_elem(graph, gid);
    return ftcl_answer_gids(args, gids);
}

int fit_rpt_block_icd_ports(ATCL_ARGS& args)
{
    const DEV_DEVICE& device = ftcl_project_device();
    const std::vector<GID> blocks = announce_blocks(device.get_place_info(), args);
    for (const GID gid : blocks) {
        const DYGR_PLACE_BLOCK& block = *device.get_place_info().get_block(gid);
        ftcl_print("Block {} {} {}", device.get_location_name(gid), ftcl_element_name(block.kind),
                   enum_name(block.implementation));
        for (const bool outputs : {true, false})
            print_ports(device, gid, outputs, args);
    }
    if (blocks.empty())
        ftcl_print("Failed to find block at ({},{},{})", *args.get_uint_arg_option("x"), *args.get_uint_arg_option("y"),
                   *args.get_uint_arg_option("z"));
    return args.ok();
}

int fit_find_gid(ATCL_ARGS& args)
{
    const DEV_DEVICE& device = ftcl_project_device();
    const GID_QUERY query{get_tile(args), args.get_int_arg_option("z"), args.get_int_arg_option("i"),
                          ftcl_element_enum_from_name(args.get_one_arg_option("t"))};
    if (args.is_option_given("t") && !query.kind)
        return args.ok();

    std::vector<GID> gids;
    if (query.z || !query.index)
        gids = find_blocks(device.get_place_info(), query);
    if (query.index || !query.z)
        for (const GID gid : find_elements(device.get_route_info(), query))
            if (passes_port_filter(device.get_route_info(), gid, args))
                gids.push_back(gid);
    return ftcl_answer_gids(args, gids);
}

int fit_find_node_loc(ATCL_ARGS& args)
{
    const DYGR_ROUTE_INFO& graph = ftcl_project_device().get_route_info();
    const std::string& text = args.get_one_arg_option("name");
    const std::optional<NODE_NAME> name = NODE_NAME::parse(text);
    if (!name) {
        return ftcl_fail(args, "ERROR: Failed to parse node_name {} to valid node.", text);
    }

    const auto [x, y, z, index] = name->numbers;
    const std::optional<DEVICE_ELEMENT> kind = ftcl_element_enum_from_name(name->kind);
    const GID gid = kind ? graph.get_gid(*kind, x, y, z, index) : GID::NONE;
    if (gid == GID::NONE) {
        return ftcl_fail(args, "ERROR: Failed to find gid for tuple ({},{},{},{},{})", name->kind, x, y, z, index);
    }
    if (args.get_no_arg_option("hipi_clk_mux") && !graph.get_element(gid).is_hipi_site()) {
        return ftcl_fail(args, "ERROR: Routing Node is not HiPi capable. Please try without -hipi_clk_mux option");
    }
    return answer_mux_location(args, graph, gid);
}

int fit_place_atom(ATCL_ARGS& args)
{
    ftcl_require_project();
    const GID gid = ftcl_get_gid_option(args, "gid");
    ftcl_print("ftcl_place_atom {} at {}", args.get_one_arg_option("atom"), gid);
    const std::optional<std::string> fault = ftcl_check_place_block(gid);
    return fault ? args.error(*fault) : args.ok();
}
