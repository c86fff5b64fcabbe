// The commands of ::vormlin::eco that ask about nodes, ports, connections and locations.

#include "fitter/ftcl/basic/ftcl_eco_basic.h"
#include "fitter/ftcl/commands/ftcl_eco_front_end.h"
#include "fitter/ftcl/eco/ftcl_eco_tcl.h"
#include "fitter/ftcl/edits/ftcl_eco_lut_equation.h"
#include "fitter/ftcl/frame/commands.h"
#include "fitter/ftcl/frame/debug_print.h"
#include "fitter/ftcl/placement/ftcl_eco_locations.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/netlist/cut_lcell_util.h"

#include <regex>

namespace {

constexpr int DEFAULT_CONNECTION_LIMIT = 100;

int with_result_if_asked(const ATCL_ARGS& args, int code)
{
    return args.is_option_given("return_result") ? code : ftcl_eco_without_result(args, code);
}

/// The subcommand for the given ends, with its operands; nothing when there is none for them.
std::vector<std::string> choose_connection_report(const ATCL_ARGS& args)
{
    const std::string& from = args.get_one_arg_option("from");
    const std::string& from_port = args.get_one_arg_option("from_port");
    const std::string& to = args.get_one_arg_option("to");
    const std::string& to_port = args.get_one_arg_option("to_port");
    const int given_limit = args.get_int_arg_option("limit").value_or(0);
    const std::string limit = std::to_string(given_limit == 0 ? DEFAULT_CONNECTION_LIMIT : given_limit);

    if (!from.empty() && to.empty() && to_port.empty()) {
        if (from_port.empty())
            return {"eco", "report_connections_src", from, limit};
        return {"eco", "report_connections_src_port", from, from_port, limit};
    }
    if (to.empty() || !from_port.empty())
        return {};
    if (from.empty()) {
        if (to_port.empty())
            return {"eco", "report_connections_dest", to};
        return {"eco", "report_connections_dest_port", to, to_port};
    }
    if (to_port.empty())
        return {"eco", "report_connections_src_dest", from, to};
    return {};
}

} // namespace

int report_legal_locations(ATCL_ARGS& args)
{
    std::vector<std::string> words{"eco",
                                   "report_legal_locations",
                                   args.get_one_arg_option("name"),
                                   args.get_one_arg_option("location"),
                                   ftcl_eco_flag_word(args, "return_result"),
                                   ftcl_eco_flag_word(args, "report_illegal"),
                                   ftcl_eco_flag_word(args, "check_routing")};
    if (args.is_option_given("patient"))
        words.emplace_back("1");
    return with_result_if_asked(args, ftcl_eco_suppressible(eval_words(args.interp(), words)));
}

int report_ports(ATCL_ARGS& args)
{
    return ftcl_eco_suppressible(
        eval_words(args.interp(), {"eco", "report_ports", args.get_one_arg_option("name"),
                                   ftcl_eco_flag_word(args, "return_result"), ftcl_eco_flag_word(args, "timing")}));
}

int report_unplaced_nodes(ATCL_ARGS& args)
{
    return with_result_if_asked(
        args, eval_words(args.interp(), {"eco", "report_unplaced_nodes", ftcl_eco_flag_word(args, "return_result")}));
}

int report_connections(ATCL_ARGS& args)
{
    if (!ftcl_eco_require_design())
        return TCL_ERROR;
    std::vector<std::string> words = choose_connection_report(args);
    if (words.empty()) {
        ftcl_eco_post_msg(ftcl_msg_eco_redundant_argument());
        return TCL_ERROR;
    }
    words.insert(words.end(), {ftcl_eco_flag_word(args, "return_result"), ftcl_eco_flag_word(args, "timing")});
    return ftcl_eco_suppressible(eval_words(args.interp(), words));
}

int report_nodes_at_location(ATCL_ARGS& args)
{
    if (!ftcl_eco_require_design())
        return TCL_ERROR;
    // Bounded, because the matcher recurses for each character.
    static const std::regex point(R"(X(\d{1,20}) Y(\d{1,20}))", std::regex::icase);
    const std::string& location = args.get_one_arg_option("location");
    if (std::smatch match; std::regex_search(location, match, point, std::regex_constants::match_continuous))
        return eval_words(args.interp(), {"eco", "get_info", "at", "xy", match[1], match[2]});
    return eval_words(args.interp(), {"eco", "get_info", "at", "loc", location});
}

int get_node_location(ATCL_ARGS& args)
{
    const std::string& name = args.get_one_arg_option("name");
    ftcl_debug_print("get_node_location (%s)", name);
    CDB_ATOM_NODE* node = ftcl_eco_require_design() ? FTCL_ECO_BASIC::find_atom(name) : nullptr;
    if (!node)
        return TCL_ERROR;
    // A pin is where its pad is.
    if (CDB_ATOM_NODE* pad = ftcl_eco_get_pad(node))
        node = pad;
    if (!node->is_placed()) {
        ftcl_eco_post_message("info", "%s is not placed", name);
        return args.ok_list({"Not Placed"});
    }
    const std::string location = ftcl_eco_get_node_location_name(node);
    ftcl_eco_post_message("info", "%s is placed at %s", name, location);
    return args.ok_list({location});
}

int get_lutmask_equation(ATCL_ARGS& args)
{
    const std::string& name = args.get_one_arg_option("name");
    const CDB_ATOM_NODE* node = ftcl_eco_require_design() ? FTCL_ECO_BASIC::find_lut(name) : nullptr;
    if (!node)
        return TCL_ERROR;

    if (node->is_logic_module() || CUT_LCELL_UTIL::is_arithmetic(node) || CUT_LCELL_UTIL::is_extended(node)) {
        ftcl_eco_post_msg(ftcl_msg_eco_not_lut6_or_frac(name));
        return args.ok(stl_sprintf("0x%016llx", CUT_LCELL_UTIL::get_lutmask(node).mask));
    }
    // The equation names only connected inputs, so that modify_lutmask takes it back.
    const CDB_LUTMASK mask = CUT_LCELL_UTIL::get_lutmask_of_connected_inputs(node);
    ftcl_debug_print("Try to compute mask: 0x%016llx with input num: %d", mask.mask, mask.num_inputs);
    return args.ok(ftcl_eco_lut_mask_to_equation(mask.mask));
}
