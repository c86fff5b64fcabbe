#include "platform/fitter/bsyn.h"

bool bsyn(BSYN_STRATEGY_TYPE /*strategy*/)
{
    return true;
}
