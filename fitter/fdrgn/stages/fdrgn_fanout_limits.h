#pragma once

#include "platform/core/enums/device_element.h"
#include "platform/core/enums/graph_type.h"
#include "platform/core/ids.h"

#include <optional>
#include <vector>

class CDB_RE_ROUTING;
class DYGR_ROUTE_INFO;
class FITCC_ENV;

/// A routing with only the edges of one top-level graph.
struct FDRGN_ROUTING_GRAPH_VIEW {
    const CDB_RE_ROUTING& routing;
    GRAPH_TYPE graph;

    /// Whether both records are routing elements, joined by an edge of the graph.
    bool has_edge(RECORD_ID parent, RECORD_ID child) const;
    bool has_parent(RECORD_ID node) const;
    int count_children(RECORD_ID node) const;
};

struct FANOUT_LIMIT_VIOLATION {
    GID gid;
    DEVICE_ELEMENT element_enum;
    int limit;
    int used;
};

/// The KR family's limit for this element, where it differs from that of the element's kind.
std::optional<int> fdrgn_get_fanout_limit_override(const DYGR_ROUTE_INFO& route_info, GID element,
                                                   bool no_routing_parent);

std::vector<FANOUT_LIMIT_VIOLATION> fdrgn_collect_fanout_limit_violations(const FITCC_ENV* env);

/// True when every element keeps its limit, and while Fast Preservation is active.
bool fdrgn_check_fanout_limits(const FITCC_ENV* env, bool assert_on_violation);
/// A violation stops the process, unless fdrgn_prevent_fanout_limit_check_assert is on.
bool fdrgn_check_fanout_limits(const FITCC_ENV* env);
