#include "fitter/fitx/placer/fitx_cluster.h"

#include "fitter/fitx/failure.h"
#include "platform/netlist/cdb_atom_netlist.h"

#include <algorithm>

namespace {

bool is_tried_later(const FITX_SCORE& a, const FITX_SCORE& b)
{
    return a.score != b.score ? a.score < b.score : a.atom->get_id() > b.atom->get_id();
}

/// Answers the atom that joined, or null.
CDB_ATOM_NODE* add_best(FITX_CLUSTER& cluster, FITX_SCORES candidates, const FITX_CLUSTER_EXTENDER& extend)
{
    std::ranges::make_heap(candidates, is_tried_later);
    for (; !candidates.empty(); candidates.pop_back()) {
        std::ranges::pop_heap(candidates, is_tried_later);
        if (std::optional<FITX_CLUSTER> extended = extend(cluster, candidates.back().atom)) {
            cluster = std::move(*extended);
            return candidates.back().atom;
        }
    }
    return nullptr;
}

} // namespace

std::vector<FITX_CLUSTER> fitx_cluster_nodes(FITX_POOL pool, const FITX_CLUSTER_EXTENDER& extend,
                                             const FITX_CLUSTER_SCORER& score, size_t limit)
{
    std::vector<FITX_CLUSTER> clusters;
    while (!pool.empty()) {
        FITX_CLUSTER& cluster = clusters.emplace_back();
        while (cluster.size() < limit && !pool.empty()) {
            const CDB_ATOM_NODE* added = add_best(cluster, score(cluster, pool), extend);
            if (!added)
                break;
            pool.erase(std::ranges::find(pool, added));
        }
        if (cluster.empty())
            fitx_fail("FITX::cluster_nodes cannot converge!");
    }
    return clusters;
}

std::vector<FITX_CLUSTER> fitx_cluster_unplaced_atoms(const CDB_ATOM_NETLIST& netlist,
                                                      const FITX_ATOM_PREDICATE& takes_part,
                                                      const FITX_CLUSTER_EXTENDER& extend,
                                                      const FITX_CLUSTER_SCORER& score, size_t limit)
{
    FITX_POOL pool = netlist.nodes();
    std::erase_if(pool, std::not_fn(takes_part));
    std::ranges::sort(pool, {}, &CDB_ATOM_NODE::get_id);
    return fitx_cluster_nodes(std::move(pool), extend, score, limit);
}
