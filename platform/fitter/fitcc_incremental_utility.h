#pragma once

#include "platform/inert/netlist_reuse.h"

#include <functional>

/// What connecting the logic-analyzer taps did to the design.
struct FITCC_TAP_CHANGES {
    bool netlist_changed = false;
    bool periphery_changed = false;
};

/// Carries results of an earlier compilation into this fit.
class FITCC_INCREMENTAL_UTILITY : public FITCC_NETLIST_REUSE_FILES {
public:
    using TAP_CONNECTOR = std::function<bool(FITCC_TAP_CHANGES& changes)>;

    /// For a fit whose taps are connected before routing. The connector edits the netlist and routes nothing.
    void set_tap_connector(TAP_CONNECTOR connector) { m_tap_connector = std::move(connector); }
    bool process_postfit_scopelink_assignments_if_necessary(FITCC_TAP_CHANGES& changes) const
    {
        return !m_tap_connector || m_tap_connector(changes);
    }

private:
    TAP_CONNECTOR m_tap_connector;
};
