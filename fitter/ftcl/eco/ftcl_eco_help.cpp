#include "fitter/ftcl/eco/ftcl_eco_dispatch.h"
#include "fitter/ftcl/reports/post.h"

namespace {

// clang-format off
constexpr std::string_view OVERVIEW[] = {
    "\tGeneral",
    "\t\teco help command        help on a specific command",
    "\t\teco load_design         load design from disk",
    "\t\teco commit_design       commit design to disk",
    "\t\teco process_script      source legacy eco script (timing updates disabled)",
    "\tDebug",
    "\t\teco debug_dump          dump *.netlist, *.directives and *.rt",
    "\t\teco dump_routing        dump rt to disk",
    "\t\teco dump_lab            dump lab to disk",
    "\t\teco set_ini_on          cfg_set_on",
    "\t\teco set_ini_off         cfg_set_off",
    "\t\teco get_info            query info",
    "\tLegalize",
    "\t\teco legalize            legalize pending changes",
    "\t\teco disable_idat        disable legalize delay and timing updates",
    "\t\teco disable_ista        disable legalize timing updates",
    "\t\teco enable_idat         enable legalize delay and timing updates",
    "\t\teco enable_ista         enable legalize timing updates",
    "\tModification",
    "\t\teco undo                   undo previous change",
    "\t\teco checkpoint             get current checkpoint # (can be passed as an argument to undo)",
    "\t\teco move_node              move a node",
    "\t\teco clear_loc              clear location constraints for a node",
    "\t\teco check_lab              check lab legality for a node",
    "\t\teco unplace_node           alias for move_node [name] unplaced",
    "\t\teco place_nodes            eco place_nodes { name1 name2 name3 }",
    "\t\teco place_all              place all unplaced nodes",
    "\t\teco move_to_hipi           move ALE FF to HIPI location",
    "\t\teco move_to_ale            move HIPI FF to ALE location",
    "\t\teco add_node               create a node",
    "\t\teco remove_node            remove a node",
    "\t\teco add_wirelut            add a wirelut atom: <iterm> [wirelut_name] [gid]",
    "\t\teco remove_wirelut         remove a wirelut atom: <wirelut_name>",
    "\t\teco remove_bypass_ff       remove a bypass FF: <bypass_ff_name>",
    "\t\teco reroute                reroute a connection",
    "\t\teco disconnect             disconnect a port",
    "\t\teco connect                connect a port",
    "\t\teco rotate_lut_input       perform LUT input rotation (DATAA-DATAF)",
    "\t\teco run alg1,alg2,...      run specified algorithms: resynthesis, retiming, reroute, replace, bypass_removal",
    "\tTiming",
    "\t\teco set_corner             set active timing corner",
    "\t\teco get_corner             get active timing corner",
    "\t\teco get_available_corners  list available timing corners",
    "\t\teco set_delay_budget       set delay budget for a connection: <iterm> { (min_db, max_db) (min_db, max_db) ... }",
    "\t\teco get_delay_budget       get delay budget for a connection: <iterm>",
    "\t\teco set_single_db          set delay budget for a single connection: <iterm> min_db max_db",
    "\t\teco get_single_db          get delay budget for a single connection: <iterm>",
    "\t\teco update_timing          timing update",
    "\t\teco full_update_timing     full timing update",
};

constexpr std::pair<std::string_view, std::string_view> INFO_KEYS[] = {
    {"last_iterm", "return string representing the last modified iterm"},
    {"is_wirelut <node>", "return 1 if node is a wirelut, 0 otherwise"},
    {"is_timing_dt <node>", "return 1 if node is a timing do-not-touch, 0 otherwise"},
    {"xy <node>", "return XY location of node"},
    {"gid <node>", "return GID of node"},
    {"iterms <node>", "list iterms of node"},
    {"oterms <node>", "list oterms of node"},
    {"fanin <iterm>", "list the fanin oterm of an iterm, if it is connected"},
    {"fanout <oterm>", "list fanout iterms of an oterm"},
    {"node_ids", "list all node ids from the netlist"},
    {"node_name <node_id>", "return a node name, given a node id"},
    {"tlp_iterms <iterm>", "list of tlp end points for connections through iterm"},
    {"routing_id <terminal>", "return the 'routing id' of an iterm or oterm"},
    {"routing_fanin <id>", "return the fanin 'routing id' of another 'routing id'"},
    {"routing_fanout <id>", "list of fanout 'routing ids' of a 'routing id'"},
    {"routing_path <iterm>", "list the 'routing ids' of a route path terminating on an iterm"},
    {"describe_routing_id <id>", "return the iterm/oterm name or routing GID of a 'routing id' (add quiet to silence info message)"},
    {"routing_dests <id>", "return the destination 'routing ids' of a 'routing id' (leaves of the tree rooted at the id)"},
    {"slack setup|hold <terminal>", "return the slack in ps at an iterm, or else at a node's data output or an oterm; Invalid where no timed path runs"},
    {"input_slack setup|hold <iterm>", "return the slack in ps at an iterm; Invalid where no timed path runs"},
    {"output_slack setup|hold <oterm>", "return the slack in ps at a node's data output or an oterm; Invalid where no timed path runs"},
};
constexpr std::string_view MOVE_TO_HIPI[] = {
    "\tUsage:",
    "\t\teco move_to_hipi <register> [forward[:<gid>] | backward[:<gid>] | convert | <gid>]",
    "\t\tforward:  a fabric register behind the register takes its job, and the register is bypassed",
    "\t\tbackward: a fabric register before each input in use takes its job, and the register is bypassed; the one on",
    "\t\t          the data input powers up as the register did, inverted input included, so nothing changes from power-up",
    "\t\tconvert:  the register itself becomes a fabric register",
    "\t\tEach fabric register that a move makes stands on its route when the move ends; where none can, the move is",
    "\t\trefused and nothing changes",
};
// clang-format on

void post_info_keys()
{
    for (std::string_view line : {"\tUsage:", "\t\teco get_info <key> [arg1] [arg2]", "\tSupported Keys:"})
        ftcl_eco_post_message("info", "%s", line);
    for (const auto& [key, description] : INFO_KEYS)
        ftcl_eco_post_message("info", "\t\t%-33s%s", key, description);
}

int ftcl_eco_print_help(ATCL_ARGS& args)
{
    const std::string& topic = ftcl_eco_arg(args, 1);
    if (topic.empty()) {
        for (std::string_view line : OVERVIEW)
            ftcl_eco_post_message("info", "%s", line);
    } else if (topic == "get_info") {
        post_info_keys();
    } else if (topic == "move_to_hipi") {
        for (std::string_view line : MOVE_TO_HIPI)
            ftcl_eco_post_message("info", "%s", line);
    } else {
        ftcl_eco_post_message("info", "Unsupported command: %s", topic);
    }
    return args.ok();
}

const FTCL_ECO_FLOW_SUBCOMMANDS l_subcommands{{"help", ftcl_eco_print_help}};

} // namespace
