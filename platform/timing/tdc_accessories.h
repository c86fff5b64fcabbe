#pragma once

#include "platform/timing/tdb_node.h"
#include "platform/timing/tdc_skew_scheduler.h"

#include <optional>

/// Lets an optimization time the design under delays of its own choosing.
class TDC_ACCESSORIES {
public:
    /// Puts delays on an interconnect or clock edge of the shared timing netlist, until the fit next asks for timing.
    void annotate(TDB_EDGE* edge, const TDB_DELAYS& delays);
    void annotate(TDB_EDGE* edge, PICOSECONDS delay) { annotate(edge, TDB_DELAYS{delay, delay, delay, delay}); }
    /// Costs nothing when there are none.
    void drop_annotations();

    /// Null unless one has been set up.
    TDC_SKEW_SCHEDULER* get_rtm_utility() { return m_rtm_utility ? &*m_rtm_utility : nullptr; }
    /// Keeps the one that there is.
    void set_up_rtm_utility();
    void delete_rtm_utility() { m_rtm_utility.reset(); }

private:
    std::optional<TDC_SKEW_SCHEDULER> m_rtm_utility;
    bool m_has_annotations = false;
};

TDC_ACCESSORIES* tdc_get_accessories();
