#pragma once

enum class BSYN_STRATEGY_TYPE {
    POST_ROUTE = 32,      ///< Every pass that the bsyn_ settings switch on.
    WIRELUT_REMOVAL = 64, ///< Only the removal of wire LUTs.
};

/// Post-fit synthesis of the current fit. It keeps the function, leaves the design placed and routed, and needs no
/// placer and router facade.
bool bsyn(BSYN_STRATEGY_TYPE strategy);
