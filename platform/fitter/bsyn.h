#pragma once

enum class BSYN_STRATEGY_TYPE {
    POST_ROUTE = 32,      ///< Every pass that the bsyn_ settings switch on.
    WIRELUT_REMOVAL = 64, ///< Only the removal of wire LUTs.
};

/// Post-fit synthesis of the current fit. It keeps the function, leaves the design placed and routed, and never makes
/// the worst setup slack or a hold violation worse. False, with a warning, for a design that is not routed.
bool bsyn(BSYN_STRATEGY_TYPE strategy);
