#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;

/// The atoms that will share one block, by sub-location.
using FITX_CLUSTER = std::map<int, CDB_ATOM_NODE*>;
/// The atoms that wait for a cluster, in id order.
using FITX_POOL = std::vector<CDB_ATOM_NODE*>;

struct FITX_SCORE {
    CDB_ATOM_NODE* atom;
    double score;
};
using FITX_SCORES = std::vector<FITX_SCORE>;

/// Whether an atom takes part in a pass.
using FITX_ATOM_PREDICATE = std::function<bool(const CDB_ATOM_NODE*)>;
/// The cluster with the atom added, or none when it may not join. An atom that is accepted does join.
using FITX_CLUSTER_EXTENDER = std::function<std::optional<FITX_CLUSTER>(const FITX_CLUSTER&, CDB_ATOM_NODE*)>;
/// The candidates for a cluster. The highest score is tried first, and among equals the lowest id.
using FITX_CLUSTER_SCORER = std::function<FITX_SCORES(const FITX_CLUSTER&, const FITX_POOL&)>;

/// Greedily fills one cluster after the other, each with at most `limit` atoms. Fails the command when no atom can
/// start a cluster.
std::vector<FITX_CLUSTER> fitx_cluster_nodes(FITX_POOL pool, const FITX_CLUSTER_EXTENDER& extend,
                                             const FITX_CLUSTER_SCORER& score, size_t limit);

std::vector<FITX_CLUSTER> fitx_cluster_unplaced_atoms(const CDB_ATOM_NETLIST& netlist,
                                                      const FITX_ATOM_PREDICATE& takes_part,
                                                      const FITX_CLUSTER_EXTENDER& extend,
                                                      const FITX_CLUSTER_SCORER& score, size_t limit);
