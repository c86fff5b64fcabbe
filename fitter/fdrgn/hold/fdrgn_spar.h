#pragma once

#include "fitter/fdrgn/export.h"

#include <memory>

struct SPAR_SETTINGS;

/// IRSPAR, the hold repair of a routed design. Each iteration gathers the connections that fail, shares out the slack
/// of their paths among them, and has the router reroute each into the window of delay that this leaves it.
class FDRGN_EXPORT FDRGN_SPAR {
public:
    /// An engine for one run, under the settings that held when the library was loaded.
    static std::shared_ptr<FDRGN_SPAR> create();
    static std::shared_ptr<FDRGN_SPAR> create(const SPAR_SETTINGS& settings);

    virtual ~FDRGN_SPAR() = default;

    /// Works on the design of the present fit. False only when an iteration had to be abandoned: true does not say that
    /// hold is met.
    virtual bool run() = 0;
};
