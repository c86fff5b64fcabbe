#pragma once

#include "platform/device/dev_device.h"
#include "platform/device/pti_routing_annotator.h"

#include <queue>

/// The annotator of the default corner. Says that it is being built.
PTI_ROUTING_ANNOTATOR ftcl_build_annotator(const DYGR_ROUTE_INFO& graph);

/// An element, and when a signal arrives behind it. Without an annotator the times count tiles and hops.
struct FTCL_OPTDLY_STEP {
    float rise;
    float fall;
    GID gid;
};

/// The end first.
using FTCL_OPTDLY_PATH = std::vector<FTCL_OPTDLY_STEP>;

/// How fast a signal can get from one routing element to the LAB input muxes around it, and by which path.
class FTCL_OPTDLY {
public:
    enum class MODE { TIMING_DRIVEN, NTD };

    /// The one for the project's device. The first caller on a device fixes the mode.
    static FTCL_OPTDLY& get(MODE mode);

    FTCL_OPTDLY(const DEV_DEVICE& device, MODE mode);
    ~FTCL_OPTDLY();

    const DYGR_ROUTE_INFO& get_graph() const { return m_graph; }

    /// Discards the last search and begins one within wx and wy tiles of an element, which must exist.
    void start(GID gid, int64_t wx, int64_t wy);
    /// The next fastest LAB input mux; none when the search has ended.
    std::optional<FTCL_OPTDLY_STEP> next_reached();

    // These print why there is no path.
    std::optional<FTCL_OPTDLY_PATH> get_stored_path(GID gid) const;
    /// The stored path, moved by some tiles and timed anew.
    std::optional<FTCL_OPTDLY_PATH> xlatePath(GID gid, int dx, int dy) const;

    void print_step(std::string_view indent, const FTCL_OPTDLY_STEP& step) const;
    void print_path(const FTCL_OPTDLY_PATH& path) const;

    void report_downhill(GID gid, unsigned levels, bool with_delays) const { report(gid, levels, with_delays, true); }
    void report_uphill(GID gid, unsigned levels, bool with_delays) const { report(gid, levels, with_delays, false); }

private:
    struct FTCL_OPTDLY_ENTRY {
        FTCL_OPTDLY_STEP step;
        GID parent;

        float key() const { return std::max(step.rise, step.fall); }
        bool operator>(const FTCL_OPTDLY_ENTRY& other) const { return key() > other.key(); }
    };
    static constexpr uint32_t NOT_FINALIZED = ~0U;

    FTCL_OPTDLY_STEP get_start_delay(GID gid) const;
    FTCL_OPTDLY_STEP extend(const FTCL_OPTDLY_STEP& from, GID to) const;
    bool is_finalized(GID gid) const { return m_entry_of_node[index_of(gid)] != NOT_FINALIZED; }
    void report(GID gid, unsigned levels, bool with_delays, bool downhill) const;
    std::string delay_text(GID parent, GID neighbour, bool downhill) const;

    const DEV_DEVICE& m_device;
    DEV_PARAMETERS m_part; ///< A later device may lie at the same address.
    const DYGR_ROUTE_INFO& m_graph;
    std::optional<PTI_ROUTING_ANNOTATOR> m_annotator;

    BBOX m_window;
    std::priority_queue<FTCL_OPTDLY_ENTRY, std::vector<FTCL_OPTDLY_ENTRY>, std::greater<>> m_open;
    /// The best entry of each node that the search has finalized, and where each node's is.
    std::vector<FTCL_OPTDLY_ENTRY> m_finalized;
    std::vector<uint32_t> m_entry_of_node;
};
