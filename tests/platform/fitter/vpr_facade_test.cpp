#include "platform/engines/router/vodaz.h"
#include "platform/fitter/fmain_vpr_facade.h"

#include <gtest/gtest.h>

namespace {

// The router stops negotiating for one of two reasons, and a user who reads the error chooses more passes or more
// tracks from it.
TEST(VprFacade, AFailedRouteSaysWhyItsNegotiationStopped)
{
    using VODAZ::IR_FAILURE;
    using END = VODAZ::IR_NEGOTIATION_END;
    struct CASE {
        IR_FAILURE failure;
        std::optional<END> end;
        std::string_view reason;
    };
    const CASE cases[] = {
        {IR_FAILURE::NO_ROUTE, END{.passes = 150, .reached_pass_limit = true, .overused_elements = 3},
         "negotiation stopped after 150 passes, the most it makes, with 3 elements still used by more than one net, "
         "and routing without sharing found no way for these"},
        {IR_FAILURE::NO_ROUTE, END{.passes = 1, .overused_elements = 1},
         "negotiation stopped after 1 pass, as overuse no longer fell, with 1 element still used by more than one net, "
         "and routing without sharing found no way for these"},
        {IR_FAILURE::NO_ROUTE, std::nullopt, "no way leads to them"},
        {IR_FAILURE::CLOCK_OVERUSE, std::nullopt, "the clock network has no free way left to them"},
        {IR_FAILURE::NO_REGISTER_SITE, std::nullopt, "a fabric register on their way found no site"},
    };
    for (const CASE& test : cases) {
        VODAZ::IR_RESULT result{.failure = test.failure};
        result.negotiation_end = test.end;
        EXPECT_EQ(fmain_why_routing_failed(result), test.reason);
    }
}

} // namespace
