#include "fitter/fitx/router/fitx_router.h"
#include "fitter/fitx/stage/fitx_util.h"
#include "fitter/fitx/tcl/fitx_commands.h"
#include "platform/core/messages.h"
#include "platform/core/text.h"
#include "platform/tcl/args.h"
#include "platform/tcl/interpreter.h"

#include <sstream>

namespace {

/// The top bit of the number does not matter. NONE when it is no routing element.
GID element_by_number(const DYGR_ROUTE_INFO& graph, std::string_view text)
{
    const std::optional<uint32_t> number = gen_parse_number<uint32_t>(text);
    return number && graph.contains(routing_gid(*number)) ? routing_gid(*number) : GID::NONE;
}

/// The ends of the route that is asked for. Each text that names no element earns a line.
struct ROUTE_ENDS {
    GID source = GID::NONE;
    std::vector<GID> destinations;
    std::string complaints;

    ROUTE_ENDS(const ATCL_ARGS& args, const DYGR_ROUTE_INFO& graph)
    {
        const bool by_number = args.is_option_given("src_re_gid");
        const std::string& source_text = args.get_one_arg_option(by_number ? "src_re_gid" : "src_re");
        source = by_number ? element_by_number(graph, source_text) : graph.get_gid(source_text);
        if (source == GID::NONE)
            complaints += source_text + " is not a valid src RE\n";
        for (const std::string& name : args.get_mult_arg_option("dst_res"))
            add_destination(graph.get_gid(name), name);
        for (const std::string& number : args.get_mult_arg_option("dst_re_gids"))
            add_destination(element_by_number(graph, number), number);
    }

    void add_destination(GID element, const std::string& text)
    {
        if (element == GID::NONE)
            complaints += text + " is not a valid dst RE\n";
        else
            destinations.push_back(element);
    }
};

} // namespace

int fitx_print_route_command(ATCL_ARGS& args)
{
    const DYGR_ROUTE_INFO& graph = fitx_device().get_route_info();
    const ROUTE_ENDS ends(args, graph);
    std::ostringstream route;
    const bool is_stuck = ends.source != GID::NONE && !ends.destinations.empty() &&
                          !fitx_print_route_paths(graph, ends.source, ends.destinations, route);

    // Shortened as the failure is where it quotes what the command was given.
    eval_words_or_throw(args.interp(), {"puts", "-nonewline", msg_shorten_quoted_words(ends.complaints + route.str())});
    if (!ends.complaints.empty())
        return args.error(ends.complaints.substr(0, ends.complaints.find('\n')));
    const std::string printed = route.str();
    return is_stuck ? args.error(printed.substr(0, printed.find('\n'))) : args.ok();
}
