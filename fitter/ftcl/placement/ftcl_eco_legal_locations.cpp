// Where a node could go. Every location is tried on the design itself, and taken back.

#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/placement/ftcl_eco_locations.h"
#include "fitter/ftcl/placement/ftcl_eco_place_candidate.h"
#include "fitter/ftcl/placement/ftcl_eco_place_checks.h"
#include "fitter/ftcl/reports/console_tables.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/profiler.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/tcl/interpreter.h"

namespace {

/// A larger region is searched only for a patient user.
constexpr int REGION_LIMIT = 100;

struct REQUEST {
    std::string name;
    std::string region;
    bool return_result;
    bool report_illegal;
    bool check_routing;
    bool patient;
};

struct FTCL_ECO_LEGAL_LOCATIONS {
    std::vector<FTCL_ECO_PLACEMENT_CANDIDATE> legal;
    std::vector<FTCL_ECO_ILLEGAL_LOCATION> illegal;
};

FTCL_ECO_LEGAL_LOCATIONS get_legal_locations(CDB_ATOM_NODE* node, const BBOX& region, bool check_routing)
{
    GEN_PROFILE_SCOPE scope("FTCL", "get_legal_locations", "ECO");
    VCM& vcm = FTCL_ECO_CONTEXT::get().vcm;
    FTCL_ECO_LEGAL_LOCATIONS found;
    for (const XY tile : ftcl_eco_list_locations(region)) {
        const CHECKPOINT_GUARD rollback(vcm);
        const VCM_FIND_LOC_RESULT result = ftcl_eco_move_to_xy(node, tile, check_routing);
        if (!result.is_success()) {
            found.illegal.push_back(
                {ftcl_eco_get_tile_name(tile), result, ftcl_eco_get_clock_failure(node, result, tile)});
            continue;
        }
        found.legal.push_back({ftcl_eco_get_tile_name(tile)});
        if (check_routing)
            found.legal.back().got_slacks = ftcl_eco_get_node_slacks(node);
        vcm.set_implement_sta_option(VCM_IMPLEMENT_STA_MODE::INCR_ONLY);
    }
    vcm.set_implement_sta_option(l_eco_state.run_sta);
    return found;
}

/// The sites from `start` towards the source, up to where the route forks, that could have the register's clock.
void ftcl_eco_collect_hipi_candidates(const CDB_ATOM_NODE* node, RECORD_ID start, std::vector<GID>& candidates)
{
    const CDB_RE_ROUTING& routing = ftcl_eco_get_routing();
    const LCHIP_HIPI_MANAGER manager = FTCL_ECO_CONTEXT::get().vcm.get_hipi_legality();
    const CDB_ATOM_OTERM* clock = node->get_source_of(INPUT_PORT::CLK);
    for (RECORD_ID record = start; record != RECORD_ID::NONE; record = routing.get_parent(record)) {
        if (record != start && routing.get_child_count(record) > 1)
            break;
        const GID gid = routing.get_gid(record);
        if (is_routing_gid(gid) && (gid == node->get_location_index() || manager.can_place(gid, clock).can_place))
            candidates.push_back(gid);
    }
}

/// First behind the register, from where its fanouts part; then in front of it.
std::vector<GID> find_hipi_candidates(const CDB_ATOM_NODE* node)
{
    const CDB_ATOM_OTERM* output = node->get_output_term_by_type(OUTPUT_PORT::Q);
    const CDB_ATOM_ITERM* data = node->get_input_term_by_type(INPUT_PORT::D);
    if (!output || !data || !output->has_fanout())
        return {};

    const CDB_RE_ROUTING& routing = ftcl_eco_get_routing();
    std::vector<GID> candidates;
    if (RECORD_ID fork = routing.find_through_register(output->get_first_fanout()); fork != RECORD_ID::NONE) {
        for (const CDB_ATOM_ITERM* fanout : output->fanout()) {
            const RECORD_ID record = routing.find_through_register(fanout);
            fork = record == RECORD_ID::NONE ? record : routing.get_common_ancestor(fork, record);
            if (fork == RECORD_ID::NONE)
                return {};
        }
        ftcl_eco_collect_hipi_candidates(node, fork, candidates);
    }
    ftcl_eco_collect_hipi_candidates(node, routing.find_through_register(data), candidates);
    return candidates;
}

std::vector<FTCL_ECO_PLACEMENT_CANDIDATE> get_legal_hipi_locations(CDB_ATOM_NODE* node)
{
    GEN_PROFILE_SCOPE scope("FTCL", "get_legal_hipi_locations", "ECO");
    FTCL_ECO_CONTEXT& context = FTCL_ECO_CONTEXT::get();
    std::vector<FTCL_ECO_PLACEMENT_CANDIDATE> legal;
    for (std::vector<GID> sites = find_hipi_candidates(node); !sites.empty(); sites.pop_back()) {
        const CHECKPOINT_GUARD rollback(context.vcm);
        if (!context.set_location(node, sites.back()) || context.legalize() != VCM_IMPLEMENT_STATUS::OK)
            continue;
        legal.push_back({ftcl_eco_get_location_name(sites.back()), ftcl_eco_get_node_slacks(node)});
        context.vcm.set_implement_sta_option(VCM_IMPLEMENT_STA_MODE::INCR_ONLY);
    }
    context.vcm.set_implement_sta_option(l_eco_state.run_sta);
    return legal;
}

void report_illegal_locations(const std::vector<FTCL_ECO_ILLEGAL_LOCATION>& illegal, const std::string& name)
{
    const FTCL_ECO_REPORT_ROW table = ftcl_eco_report_make_illegal_location_table(illegal, name);
    if (!atcl_is_ipc_sh_mode())
        ftcl_eco_report_print_illegal_location_table(table);
    table.add_to_report();
}

void report(const ATCL_ARGS& args, const REQUEST& request, const FTCL_ECO_LEGAL_LOCATIONS& found, bool with_timing)
{
    const FTCL_ECO_REPORT_ROW table = ftcl_eco_report_make_legal_location_table(found.legal, request.name, with_timing);
    table.add_to_report();
    if (request.report_illegal && !found.illegal.empty())
        report_illegal_locations(found.illegal, request.name);
    if (found.legal.empty()) {
        ftcl_eco_post_line("info", "No valid locations found.");
        return;
    }
    if (!atcl_is_ipc_sh_mode())
        ftcl_eco_report_print_legal_location_table(table);
    if (request.return_result)
        args.ok_list(ftcl_eco_report_table_to_tcl_list(table));
}

bool report_along_routing(const ATCL_ARGS& args, const REQUEST& request, CDB_ATOM_NODE* node)
{
    if (request.region != "routing") {
        ftcl_eco_post_error("ECO: Use -location \"routing\" for report_legal_locations on Tessel-Register %s.",
                            request.name);
        return false;
    }
    const FTCL_ECO_LEGAL_LOCATIONS found{get_legal_hipi_locations(node), {}};
    report(args, request, found, true);
    if (!found.legal.empty() && !request.return_result)
        args.ok(1);
    return true;
}

bool report_in_region(const ATCL_ARGS& args, const REQUEST& request, CDB_ATOM_NODE* node)
{
    if (!ftcl_eco_is_lcell_or_supported_ff(node))
        return ftcl_eco_refuse_node_kind(request.name);
    const BBOX region = ftcl_eco_parse_region(ftcl_eco_parse_xy(request.region));
    if (request.region.empty()) {
        ftcl_eco_post_error("A search region is required");
    } else if (!region.is_valid()) {
        ftcl_eco_post_error("ECO: %s is constrained to an invalid search region \"%s\".", request.name, request.region);
    } else if (ftcl_eco_count_locations(region) > REGION_LIMIT && !request.patient) {
        ftcl_eco_post_msg(ftcl_msg_eco_report_legal_location_large_search_region(request.region, REGION_LIMIT));
    } else {
        report(args, request, get_legal_locations(node, ftcl_eco_limit_search_box(region), request.check_routing),
               request.check_routing);
        return true;
    }
    return false;
}

bool can_check_routing(const CDB_ATOM_NODE* node)
{
    if (ftcl_eco_others_are_placed(node))
        return ftcl_eco_check_timing_available(true, "report_legal_locations", "-check_routing");
    ftcl_eco_post_error("report_legal_locations with -check_routing is not supported when there exists an unplaced "
                        "node other than the target node. Either call report_legal_locations without -check_routing "
                        "or place the following node(s) and try again.");
    for (const CDB_ATOM_NODE* other : FTCL_ECO_CONTEXT::get().get_unplaced_modified_nodes(true)) {
        if (other != node)
            ftcl_eco_post_error("\t%s", other->get_instance_name()->get_short_hpath());
    }
    return false;
}

bool ftcl_eco_vcm_report_legal_locations(ATCL_ARGS& args)
{
    const REQUEST request{ftcl_eco_arg(args, 1),      ftcl_eco_arg(args, 2),      ftcl_eco_flag_arg(args, 3),
                          ftcl_eco_flag_arg(args, 4), ftcl_eco_flag_arg(args, 5), ftcl_eco_flag_arg(args, 6)};
    const auto text = [](bool flag) { return flag ? "true" : "false"; };
    ftcl_debug_print(
        "report_legal_locations(%s), region(%s), return_result(%s), report_illegal(%s), check_routing(%s) patient(%s)",
        request.name, request.region, text(request.return_result), text(request.report_illegal),
        text(request.check_routing), text(request.patient));

    CDB_ATOM_NODE* node = ftcl_eco_require_node(request.name);
    if (!node || !ftcl_eco_require_clock(node, request.name, "report legal locations for"))
        return false;
    if (request.check_routing && !can_check_routing(node))
        return false;
    return CUT_ATOM_UTIL::is_hipi_marked_reg(node) ? report_along_routing(args, request, node)
                                                   : report_in_region(args, request, node);
}

const FTCL_ECO_SUBCOMMANDS l_subcommands{
    {"report_legal_locations", FTCL_ECO_KIND::QUERY, ftcl_eco_vcm_report_legal_locations}};

} // namespace
