#pragma once

#include "host/flow/fit_session.h"
#include "platform/core/named_enum.h"

#include <array>
#include <set>

inline constexpr std::array FIT_STAGES{FIT_STAGE::PLAN, FIT_STAGE::PLACE, FIT_STAGE::ROUTE, FIT_STAGE::RETIME,
                                       FIT_STAGE::FINALIZE};

/// The steps that a fit takes only when it is asked to.
NAMED_ENUM(FIT_STEP, int, RELOAD_CONSTRAINTS, U2B2_PACKING, PHYSICAL_MAC_MERGE, BSYN, GLOBAL_ROUTE, FIXUP_ITER,
           FASTFORWARD);
using FIT_STEPS = std::set<FIT_STEP>;

FIT_STAGE host_stage_of(FIT_STEP step);

/// Gives the ports their pads and buffers, and the clocks their global networks. It comes before the plan stage.
void host_prepare_periphery();

/// Calls netforge's entry points for one stage of the loaded fit. Retiming does nothing on a family without fabric
/// registers. Nothing is committed.
bool host_run_stage(FIT_STAGE stage, const FIT_STEPS& steps = {});
