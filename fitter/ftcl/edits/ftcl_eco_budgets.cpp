// Delay budgets and router priorities. They steer every later legalization of the context, and undo leaves them alone.

#include "fitter/ftcl/edits/ftcl_eco_budgets.h"

#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "platform/core/sprintf.h"
#include "platform/placement/port_map.h"
#include "platform/routing/connections.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <map>
#include <unordered_set>

namespace {

VCM_IMPLEMENT_ARGS& implement_args()
{
    return FTCL_ECO_CONTEXT::get().implement_args;
}

CDB_ATOM_ITERM* named_iterm(const ATCL_ARGS& args)
{
    CDB_ATOM_ITERM* iterm = ftcl_eco_find_iterm(ftcl_eco_arg(args, 1), false);
    if (!iterm)
        ftcl_debug_print("No iterm named %s", ftcl_eco_arg(args, 1));
    return iterm;
}

/// "none", like any other word that is no number, is no bound.
VODAZ::DELAY_BUDGET ftcl_eco_parse_delay_budget(std::string_view min, std::string_view max)
{
    const auto bound = [](std::string_view word) {
        return static_cast<PICOSECONDS>(ftcl_eco_read_uint(word).value_or(TIME_UNSET));
    };
    return {bound(min), bound(max)};
}

std::vector<VODAZ::DELAY_BUDGET> parse_budget_list(const std::string& text)
{
    static const boost::regex two_words(R"(([\w\d]+)[\s,]+([\w\d]+))");
    std::vector<VODAZ::DELAY_BUDGET> budgets;
    for (const std::string& piece : ftcl_eco_split(text, ')')) {
        boost::smatch words;
        if (!boost::regex_search(piece, words, two_words))
            continue;
        ftcl_debug_print("  ==> [%s] [%s]", words.str(1), words.str(2));
        budgets.push_back(ftcl_eco_parse_delay_budget(words.str(1), words.str(2)));
        ftcl_debug_print("  ==> %d, %d", budgets.back().min, budgets.back().max);
    }
    return budgets;
}

bool ftcl_eco_is_tlp_endpoint(const CDB_ATOM_ITERM* iterm)
{
    return ftcl_eco_get_routing().find(iterm) != RECORD_ID::NONE || U2B2_PORT_MAP_DB::get_pin(iterm) != GID::NONE;
}

bool ftcl_eco_vcm_set_delay_budget(ATCL_ARGS& args)
{
    const CDB_ATOM_ITERM* iterm = ftcl_eco_find_iterm(ftcl_eco_arg(args, 1), false);
    if (!iterm)
        return false;
    if (ftcl_eco_arg(args, 3).empty()) {
        ftcl_debug_print("set_delay_budget(%s)", ftcl_eco_arg(args, 1));
        implement_args().delay_budgets[iterm] = parse_budget_list(ftcl_eco_arg(args, 2));
        return true;
    }
    const VODAZ::DELAY_BUDGET budget = ftcl_eco_parse_delay_budget(ftcl_eco_arg(args, 2), ftcl_eco_arg(args, 3));
    ftcl_debug_print("set_delay_budget(%s,%d,%d)", ftcl_eco_arg(args, 1), budget.min, budget.max);
    implement_args().delay_budgets[iterm] = {budget};
    return true;
}

bool ftcl_eco_vcm_get_delay_budget(ATCL_ARGS& args)
{
    CDB_ATOM_ITERM* iterm = named_iterm(args);
    if (!iterm)
        return false;
    if (!implement_args().delay_budgets.contains(iterm))
        return ftcl_eco_refuse("No entry for %s", ftcl_eco_arg(args, 1));
    args.ok(ftcl_eco_format_delay_budgets({iterm}, implement_args().delay_budgets));
    return true;
}

bool ftcl_eco_vcm_set_single_db(ATCL_ARGS& args)
{
    CDB_ATOM_ITERM* iterm = named_iterm(args);
    if (!iterm)
        return false;
    const VODAZ::DELAY_BUDGET budget = ftcl_eco_parse_delay_budget(ftcl_eco_arg(args, 2), ftcl_eco_arg(args, 3));
    if (ftcl_eco_arg(args, 4) == "simple") {
        implement_args().delay_budgets.emplace(iterm, std::vector{budget});
        return true;
    }
    for (CDB_ATOM_ITERM* end_point : ftcl_eco_get_tlp_iterms(iterm)) {
        const std::optional<size_t> hop = ftcl_eco_get_tlp_hop_index(end_point, iterm);
        if (!hop)
            return ftcl_eco_refuse("No route source for iterm %s", ftcl_eco_iterm_name(end_point));
        std::vector<VODAZ::DELAY_BUDGET>& entry = implement_args().delay_budgets[end_point];
        entry.resize(std::max(entry.size(), route_segments_of(end_point).size()));
        entry[*hop] = budget;
    }
    return true;
}

bool ftcl_eco_vcm_get_single_db(ATCL_ARGS& args)
{
    CDB_ATOM_ITERM* iterm = named_iterm(args);
    if (!iterm)
        return false;
    for (CDB_ATOM_ITERM* end_point : ftcl_eco_get_tlp_iterms(iterm)) {
        const auto entry = implement_args().delay_budgets.find(end_point);
        const std::optional<size_t> hop = ftcl_eco_get_tlp_hop_index(end_point, iterm);
        if (entry == implement_args().delay_budgets.end() || !hop || *hop >= entry->second.size())
            continue;
        const VODAZ::DELAY_BUDGET budget = entry->second[*hop];
        const std::string text =
            stl_sprintf("%u %u", static_cast<uint32_t>(budget.min), static_cast<uint32_t>(budget.max));
        ftcl_debug_print("SINGLE_DB: %s", text);
        args.ok(text);
        return true;
    }
    return ftcl_eco_refuse("No entry found for iterm %s", ftcl_eco_arg(args, 1));
}

bool ftcl_eco_vcm_set_router_priority(ATCL_ARGS& args)
{
    const CDB_ATOM_ITERM* iterm = named_iterm(args);
    if (!iterm)
        return false;
    if (const int32_t priority = ftcl_eco_read_int(ftcl_eco_arg(args, 2)).value_or(0); priority > 0)
        implement_args().router_priority[iterm] = priority;
    else
        implement_args().router_priority.erase(iterm);
    return true;
}

int32_t traced_priority(const CDB_ATOM_ITERM* iterm)
{
    const auto entry = implement_args().router_priority.find(iterm);
    const int32_t priority = entry == implement_args().router_priority.end() ? 0 : entry->second;
    ftcl_debug_print("%d:%s[%d] => %d", iterm->get_my_node()->get_id(), iterm->get_wysiwyg_port_name(),
                     iterm->get_literal_index(), priority);
    return priority;
}

std::string list_priorities()
{
    std::map<CDB_ATOM_LOGICAL_PORT, const CDB_ATOM_ITERM*> in_order;
    for (const auto& [iterm, priority] : implement_args().router_priority) {
        if (iterm->get_my_node()->is_live())
            in_order[iterm] = iterm;
    }
    std::string lines;
    for (const auto& [port, iterm] : in_order)
        lines += stl_sprintf("%s%s %d", lines.empty() ? "" : "\n", ftcl_eco_iterm_name(iterm), traced_priority(iterm));
    return lines;
}

bool ftcl_eco_vcm_get_router_priority(ATCL_ARGS& args)
{
    const bool lists_all = ftcl_eco_arg(args, 1).empty();
    const CDB_ATOM_ITERM* iterm = lists_all ? nullptr : named_iterm(args);
    if (!lists_all && !iterm)
        return false;
    ftcl_debug_print("vcm_args.router_priority.size=%d", implement_args().router_priority.size());
    if (lists_all)
        args.ok(list_priorities());
    else
        args.ok(traced_priority(iterm));
    return true;
}

const FTCL_ECO_SUBCOMMANDS l_subcommands{
    {"set_delay_budget", FTCL_ECO_KIND::QUERY, ftcl_eco_vcm_set_delay_budget},
    {"get_delay_budget", FTCL_ECO_KIND::QUERY, ftcl_eco_vcm_get_delay_budget},
    {"set_single_db", FTCL_ECO_KIND::QUERY, ftcl_eco_vcm_set_single_db},
    {"get_single_db", FTCL_ECO_KIND::QUERY, ftcl_eco_vcm_get_single_db},
    {"set_router_priority", FTCL_ECO_KIND::QUERY, ftcl_eco_vcm_set_router_priority},
    {"get_router_priority", FTCL_ECO_KIND::QUERY, ftcl_eco_vcm_get_router_priority},
};

} // namespace

std::vector<CDB_ATOM_ITERM*> ftcl_eco_get_tlp_iterms(CDB_ATOM_ITERM* iterm)
{
    std::vector<CDB_ATOM_ITERM*> end_points;
    std::unordered_set<const CDB_ATOM_ITERM*> seen{iterm};
    for (std::vector<CDB_ATOM_ITERM*> work{iterm}; !work.empty();) {
        CDB_ATOM_ITERM* next = work.back();
        work.pop_back();
        if (ftcl_eco_is_tlp_endpoint(next)) {
            end_points.push_back(next);
            continue;
        }
        for (const CDB_ATOM_OTERM* oterm : next->get_my_node()->oterms())
            std::ranges::copy_if(oterm->fanout(), std::back_inserter(work),
                                 [&](const CDB_ATOM_ITERM* fanout) { return seen.insert(fanout).second; });
    }
    return end_points;
}

std::optional<size_t> ftcl_eco_get_tlp_hop_index(CDB_ATOM_ITERM* tlp_iterm, const CDB_ATOM_ITERM* iterm)
{
    if (!route_driver_of(tlp_iterm))
        return std::nullopt;
    const std::vector<CDB_ATOM_ITERM*> hops = route_segments_of(tlp_iterm);
    return std::find(hops.begin(), hops.end() - 1, iterm) - hops.begin();
}

std::string ftcl_eco_format_delay_budgets(const std::vector<CDB_ATOM_ITERM*>& iterms,
                                          const VODAZ::DELAY_BUDGETS& budgets)
{
    static const std::vector<VODAZ::DELAY_BUDGET> unbounded(1);
    std::string text;
    for (const CDB_ATOM_ITERM* iterm : iterms) {
        const auto entry = budgets.find(iterm);
        text += (text.empty() ? "" : "\n") + ftcl_eco_iterm_name(iterm) + " {";
        for (const VODAZ::DELAY_BUDGET& budget : entry == budgets.end() ? unbounded : entry->second)
            text += stl_sprintf(" (%d, %d)", budget.min, budget.max);
        text += " }";
    }
    return text;
}
