#pragma once

#include "platform/engines/router/delay_window.h"
#include "platform/engines/router/lookahead.h"
#include "platform/engines/router/net_tree.h"

#include <functional>

/// One segment that is to be found.
struct ROUTE_REQUEST {
    GID target = GID::NONE;
    /// The route register whose output it carries; null for the driver's.
    const CDB_ATOM_NODE* source = nullptr;
    /// From 0, which takes the least new wire, to 1, which takes the least delay.
    float criticality = 0;
    float congestion_weight = 1;
    /// It branches off at this node of the tree or behind it.
    int first_node = ROUTE_TREE::DRIVER_PIN;
};

/// Best-first search over the general routing, from a net's active tree to one element.
///
/// The few ways into the target's block are listed first, from the target upwards. The search proper then moves over
/// tracks alone, and has a result whenever it meets one of those ways.
class ROUTE_PATH_SEARCH {
public:
    using SITE_TEST = std::function<bool(GID)>;

    explicit ROUTE_PATH_SEARCH(ROUTE_WORKSPACE& workspace);

    ROUTE_PATH find_cheapest(const ROUTE_TREE& tree, const ROUTE_REQUEST& request);
    /// Heads away from the target until going there takes the window's minimum, then turns towards it.
    ROUTE_PATH find_detour(const ROUTE_TREE& tree, const ROUTE_REQUEST& request, const ROUTE_WINDOW& window);
    /// Ends on the way to the target, at a track that passes the test. `rest` is the window from there on.
    ROUTE_PATH find_site(const ROUTE_TREE& tree, const ROUTE_REQUEST& request, const ROUTE_WINDOW& window,
                         const ROUTE_WINDOW& rest, const SITE_TEST& is_site);

private:
    enum class GOAL { CHEAPEST, DETOUR, SITE };
    static constexpr int NO_STEP = -1;

    /// A track that was reached, or a node of the tree to start from.
    struct STEP {
        GID element;
        int previous;      ///< NO_STEP for a node of the tree.
        PICOSECONDS delay; ///< From the beginning of the segment to its output.
        float extra;       ///< Its cost beyond that delay.
    };

    struct OPEN_STEP {
        float priority;
        int step;

        /// The heap's top is the lowest priority, and among equals the latest step.
        bool operator<(const OPEN_STEP& other) const
        {
            return priority > other.priority || (priority == other.priority && step < other.step);
        }
    };

    struct ARRIVAL {
        float cost = std::numeric_limits<float>::infinity();
        int step = NO_STEP;
        GID entry = GID::NONE; ///< Where it joins a way into the target.
        PICOSECONDS delay = 0;
        /// From the entry down, where a detour takes another way than the cheapest.
        std::vector<GID> way;
    };

    /// A way from an entry down to the target, over entries.
    struct WAY {
        std::vector<GID> elements;
        PICOSECONDS delay = 0;
        float cost = 0;
    };

    ROUTE_PATH search(GOAL goal, const ROUTE_TREE& tree, const ROUTE_REQUEST& request);
    bool list_entries();
    bool is_cut_off(int most_feeders);
    void add_entry(GID element, GID next);
    void examine_entry(GID entry);
    bool can_come_from(GID feeder) const;
    STEP start_at(int node) const;
    bool may_start_at(int node) const;
    void open_starts(size_t most);
    void explore();
    bool is_settled(const OPEN_STEP& top, int explored) const;
    void expand(int from);
    void reach(int from, GID track, const DYGR_ROUTE_ELEMENT& element);
    bool is_hopeless_detour(const STEP& step) const;
    void arrive(int from, GID entry);
    void arrive_on_detour(int from, GID entry);
    void take_ways(int from, const WAY& way);
    void consider_site(int step);
    PICOSECONDS remaining(GID element) const;
    float priority_of(const STEP& step) const;
    ROUTE_PATH best_path() const;
    const STEP& step_at(int index) const { return m_steps[static_cast<size_t>(index)]; }

    ROUTE_WORKSPACE& m_workspace;
    const DYGR_ROUTE_INFO& m_graph;
    const ROUTE_LOOKAHEAD& m_lookahead;

    // The present search
    GOAL m_goal = GOAL::CHEAPEST;
    const ROUTE_TREE* m_tree = nullptr;
    ROUTE_REQUEST m_request;
    ROUTE_WINDOW m_window;
    ROUTE_WINDOW m_rest;
    PICOSECONDS m_expected_loss = 0; ///< Of a detour, against the lookahead.
    const SITE_TEST* m_is_site = nullptr;
    XY m_target_tile; ///< Where a signal enters the target.
    XY m_entry_tile;  ///< The coordinates of the entries, which differ from that for a wire.
    int m_radius = 0; ///< Tracks further from the target are left out.
    /// Whether the present try has left out starts or tracks that a search without limits would take.
    bool m_has_left_out = false;
    uint32_t m_entry_stamp = 0;
    uint32_t m_track_stamp = 0;
    std::vector<GID> m_entries;
    /// The least that it takes from a track to the end of the target.
    PICOSECONDS m_entry_delay = 0;
    float m_entry_extra = 0;
    std::vector<STEP> m_steps;
    std::vector<OPEN_STEP> m_open;
    ARRIVAL m_best;
};
