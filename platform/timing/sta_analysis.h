#pragma once

#include "platform/timing/sta_level_queue.h"
#include "platform/timing/sta_rules.h"
#include "platform/timing/tdb_corner_manager.h"
#include "platform/timing/tdb_graph.h"

/// A slack with the two half paths that give it.
struct STA_PATH_SLACK {
    STA_SLACK slack;
    STA_TAG head;
    STA_TAG tail;
    STA_RELATION relation;
};

/// The times at every node of a timing graph.
///
/// Heads and tails are independent of each other. A change queues the nodes next to it; a question works the queues off
/// only up to its own level, and the work stops where times come out as they were. An edit that is undone before
/// anyone looks far away therefore never travels far.
class STA_ANALYSIS : public TDB_GRAPH::LISTENER {
public:
    using VISITOR = std::function<void(const STA_PATH_SLACK&)>;

    /// The keepers whose checks may have other slacks than when they were last handed over; all of them, if `all`.
    struct ENDPOINT_CHANGES {
        bool all = false;
        std::vector<const TDB_NODE*> keepers;
    };

    STA_ANALYSIS(TDB_GRAPH& graph, const SDC_CONSTRAINTS& constraints, const TDB_CORNER_MANAGER& corners,
                 const TDB_BORROW_DB& borrow);

    /// Forgets all times, for new constraints or new levels.
    void reset();
    /// Its keepers, its name or its borrow value may have changed.
    void mark_atom(const CDB_ATOM_NODE& atom);
    /// From now on times only the paths that every one of the records names.
    void select(std::vector<SDC_EXCEPTION> selection);
    void update();

    TDB_GRAPH& get_graph() const { return m_graph; }
    STA_RULES& get_rules();
    /// The heads of a keeper are the clock edges that launch from it, and its tails those that capture at it.
    std::span<const STA_TIMES> get_heads(const TDB_NODE& node);
    std::span<const STA_TIMES> get_tails(const TDB_NODE& node);
    /// Empty outside the clock network.
    std::span<const STA_TIMES> get_clock_times(const TDB_NODE& node);
    /// What becomes of a tag that passes the node.
    STA_TAG tag_after(const TDB_NODE& node, STA_TAG tag);
    /// The tails that start with this edge.
    void add_tails_over(const TDB_EDGE& edge, STA_TIMES_MERGER& tails) const;

    /// One visit for each head, tail, check and corner that the corner manager has the analysis make.
    void visit_slacks(const TDB_NODE& node, STA_SCOPE scope, const VISITOR& visit);
    void visit_slacks(const TDB_EDGE& edge, STA_SCOPE scope, const VISITOR& visit);

    /// Brings the arrival times up to date, since it is they that tell, and hands over each change once. Slacks at an
    /// endpoint follow from its tails and the heads at its checks alone, so what a summary of endpoints has to look at
    /// again is known here, as the times change. The choice of corners is not an analysis change: see
    /// TDB_CORNER_MANAGER.
    ENDPOINT_CHANGES take_endpoint_changes();

private:
    void on_edge_changed(const TDB_EDGE& edge) override;
    void on_level_raised(const TDB_NODE& node) override;
    void on_clock_network_changed(const TDB_NODE& node) override;

    void start();
    std::vector<std::string> clock_port_names() const;
    void mark_through_point(const TDB_NODE& output);
    void update_clocks();
    void compute_clock_times(const TDB_NODE& node);
    void compute_keeper(const TDB_NODE& keeper);
    void add_clocked_times(const TDB_NODE& keeper, STA_TIMES_MERGER& heads, STA_TIMES_MERGER& tails);
    TDB_DELAYS borrow_of(const CDB_ATOM_NODE& atom) const;
    void update_heads(int level);
    void update_tails(int level);
    bool store(const TDB_NODE& node, std::vector<STA_TIMES_LIST>& lists);
    void note_endpoint(const TDB_NODE& keeper);
    void visit_pairs(std::span<const STA_TIMES> heads, std::span<const STA_TIMES> tails, STA_SCOPE scope,
                     const VISITOR& visit) const;

    TDB_GRAPH& m_graph;
    const SDC_CONSTRAINTS& m_constraints;
    const TDB_CORNER_MANAGER& m_corners;
    const TDB_BORROW_DB& m_borrow;
    std::vector<SDC_EXCEPTION> m_selection;
    std::optional<STA_RULES> m_rules; ///< None until the first question after a reset.
    std::vector<std::string> m_default_clocks;
    bool m_check_default_clocks = false;

    // By node id
    std::vector<STA_TIMES_LIST> m_heads;
    std::vector<STA_TIMES_LIST> m_tails;
    std::unordered_map<int, STA_TIMES_LIST> m_clock_times;
    std::unordered_map<int, uint32_t> m_through_marks;

    STA_LEVEL_QUEUE m_stale_clocks;
    STA_LEVEL_QUEUE m_stale_keepers;
    STA_LEVEL_QUEUE m_stale_heads;
    STA_LEVEL_QUEUE m_stale_tails;
    STA_TIMES_MERGER m_merger;

    ENDPOINT_CHANGES m_endpoint_changes;
    std::vector<bool> m_is_changed_endpoint; ///< By node id, while it is in the list.
};
