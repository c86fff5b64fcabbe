#include "fitter/fdrgn/stages/fdrgn_fanout_limits.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/preservation/fdrgn_bbic.h"
#include "platform/core/internal_error.h"
#include "platform/core/settings.h"
#include "platform/device/dev_device.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>
#include <unordered_map>

namespace {

constexpr int LIMIT_OF_UNFED_LEIM = 5;
constexpr int LIMIT_OF_LINE_WITHOUT_LEIMS = 1;

std::unordered_map<DEVICE_ELEMENT, int> limits_by_kind(const DEV_DEVICE& device)
{
    std::unordered_map<DEVICE_ELEMENT, int> limits;
    for (const DEVICE_ELEMENT kind : enum_values<DEVICE_ELEMENT>())
        if (const std::optional<int> limit = device.get_int_data(kind, ELEMENT_INT_DATA::FANOUT_LIMIT))
            limits[kind] = *limit;
    return limits;
}

} // namespace

bool FDRGN_ROUTING_GRAPH_VIEW::has_edge(RECORD_ID parent, RECORD_ID child) const
{
    return routing.is_element(parent) && routing.is_element(child) &&
           routing.get_dygr_route_info().get_top_level_graph_from_edge(routing.get_gid(parent),
                                                                       routing.get_gid(child)) == graph;
}

bool FDRGN_ROUTING_GRAPH_VIEW::has_parent(RECORD_ID node) const
{
    const RECORD_ID parent = routing.get_parent(node);
    return parent != RECORD_ID::NONE && has_edge(parent, node);
}

int FDRGN_ROUTING_GRAPH_VIEW::count_children(RECORD_ID node) const
{
    int count = 0;
    for (RECORD_ID child = routing.get_first_child(node); child != RECORD_ID::NONE;
         child = routing.get_next_sibling(child))
        count += has_edge(node, child);
    return count;
}

std::optional<int> fdrgn_get_fanout_limit_override(const DYGR_ROUTE_INFO& route_info, GID element,
                                                   bool no_routing_parent)
{
    const auto is_leim = [&](GID gid) { return route_info.get_dev_element_from_gid(gid) == DEVICE_ELEMENT::LAB_RE; };
    if (is_leim(element) && no_routing_parent)
        return LIMIT_OF_UNFED_LEIM;
    const std::span<const GID> fanouts = route_info.fanout_gids(element);
    if (route_info.get_dev_element_from_gid(element) == DEVICE_ELEMENT::LAB_LINE &&
        std::none_of(fanouts.begin(), fanouts.end(), is_leim))
        return LIMIT_OF_LINE_WITHOUT_LEIMS;
    return std::nullopt;
}

std::vector<FANOUT_LIMIT_VIOLATION> fdrgn_collect_fanout_limit_violations(const FITCC_ENV* env)
{
    if (cfg_is_on("vpr_fanout_limit_loading"))
        return {};
    const CDB_RE_ROUTING& routing = env->get_chip_db_entry()->get_routing();
    const DYGR_ROUTE_INFO& route_info = routing.get_dygr_route_info();
    const FDRGN_ROUTING_GRAPH_VIEW view{routing, GRAPH_TYPE::GENERAL_FABRIC};
    const std::unordered_map<DEVICE_ELEMENT, int> limits = limits_by_kind(env->get_chip_db_entry()->get_device());
    const bool has_overrides = env->get_base_family_code() == FAMILY::KR;

    std::vector<FANOUT_LIMIT_VIOLATION> violations;
    for (size_t index = 0; index < routing.capacity(); ++index) {
        const auto node = static_cast<RECORD_ID>(index);
        if (!routing.is_live(node) || !routing.is_element(node))
            continue;
        const GID gid = routing.get_gid(node);
        const auto kind = limits.find(route_info.get_dev_element_from_gid(gid));
        if (kind == limits.end())
            continue;
        int limit = kind->second;
        if (has_overrides)
            limit = fdrgn_get_fanout_limit_override(route_info, gid, !view.has_parent(node)).value_or(limit);
        if (const int used = view.count_children(node); used > limit)
            violations.push_back({gid, kind->first, limit, used});
    }
    return violations;
}

bool fdrgn_check_fanout_limits(const FITCC_ENV* env, bool assert_on_violation)
{
    if (fdrgn_bbic_is_active())
        return true;
    const std::vector<FANOUT_LIMIT_VIOLATION> violations = fdrgn_collect_fanout_limit_violations(env);
    if (violations.empty())
        return true;

    fdrgn_debug_print("=== FANOUT LIMIT VIOLATION(S) FOUND ===");
    for (const FANOUT_LIMIT_VIOLATION& violation : violations)
        fdrgn_debug_print("    offending DEV_GID %u has %d/%d fanout used (element_enum=%s)", format_as(violation.gid),
                          violation.used, violation.limit, enum_name(violation.element_enum));
    MSG_ASSERT_TEXT(!assert_on_violation, "Fanout limits violated. See debug output for details.");
    fdrgn_debug_print("Fanout limit violations found, but I will not assert.");
    return false;
}

bool fdrgn_check_fanout_limits(const FITCC_ENV* env)
{
    return fdrgn_check_fanout_limits(env, !cfg_is_on("fdrgn_prevent_fanout_limit_check_assert"));
}
