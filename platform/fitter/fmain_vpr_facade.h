#pragma once

#include "platform/core/enums/vpr_run_mode.h"

#include <memory>
#include <string>
#include <string_view>

namespace VODAZ {
struct IR_RESULT;
}

/// The placer and the router, as the stage driver runs them. A run that fails has posted an error message.
class FMAIN_VPR_FACADE {
public:
    /// The facade over the platform's engines.
    static std::shared_ptr<FMAIN_VPR_FACADE> create();

    virtual ~FMAIN_VPR_FACADE() = default;

    /// Forgets what was prepared for the next run.
    virtual void unload() = 0;

    // What the next `route` or `finalize` does

    /// Route whatever is unrouted. In a hold fix-up flow, repair hold as well.
    virtual void prepare_route() = 0;
    /// Place the atoms that have no site first.
    virtual void prepare_fixup_route() = 0;
    virtual void prepare_finalize() = 0;

    virtual bool place() = 0;
    /// Routes the global clocks alone.
    virtual bool global_route() = 0;
    virtual bool route() = 0;
    /// Completes the routing and repairs hold.
    virtual bool finalize() = 0;
    /// Gives a site to every atom that was made since the placement.
    virtual bool post_place_operation() = 0;
    virtual bool is_advanced_physical_optimization_enabled() const = 0;

    /// A run need not be ended, and a step of the synthesis driver need not lie in one.
    virtual void begin_run(VPR_RUN_MODE mode) = 0;
    virtual void end_run(VPR_RUN_MODE mode) = 0;

    /// "sweep" removes the logic cells that drive nothing; other steps do nothing.
    virtual void run_bsyn_step(std::string_view step) = 0;
    /// Sweeps, places what has no site and routes what is unrouted.
    virtual bool run_fixup() = 0;
    /// One pass of hold repair. Tells whether it changed the routing, and whether hold is met.
    virtual bool route_fixup_iteration(bool& changed, bool& converged) = 0;
};

/// Why the router left connections open, as the error of a failed route says it.
std::string fmain_why_routing_failed(const VODAZ::IR_RESULT& result);
