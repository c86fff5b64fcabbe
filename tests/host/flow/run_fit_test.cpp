#include "tests/support/test_fit.h"
#include "tests/support/test_netlist.h"
#include "tests/support/test_stop.h"

#include <gmock/gmock.h>

namespace {

using testing::HasSubstr;
using testing::Not;

/// What a fit had said last when it came to each of its points where it may stop, one line for each point. The fit may
/// fail.
std::vector<std::string> said_at_each_point(const TEST_FIT& fit)
{
    std::vector<std::string> said;
    const auto note = [&fit, &said] {
        const std::vector<MSG_POST>& messages = fit.messages.messages();
        said.push_back(messages.empty() ? "" : messages.back().text());
    };
    const TEST_STOP_AT count(0, note);
    test_error_of(fit, "run_fit");
    return said;
}

/// The number of the first point, or of the last, at which the fit had last said this; 0 where there is none.
int point_after(const std::vector<std::string>& said, std::string_view text, bool last = false)
{
    int found = 0;
    for (int point = 1; point <= std::ssize(said) && (last || found == 0); ++point) {
        if (said[point - 1].find(text) != std::string::npos)
            found = point;
    }
    return found;
}

std::string stored_checksum(const TEST_FIT& fit)
{
    return fit.tcl("create_fitter_netlist -stage finalize -snapshot final; set stored [design_checksum];"
                   "delete_fitter_netlist; set stored");
}

const RANDOM_CIRCUIT FITTED{.inputs = 8, .outputs = 8, .luts = 120, .registers = 40};
const RANDOM_CIRCUIT CHANGED{.inputs = 8, .outputs = 8, .luts = 120, .registers = 40, .seed = 2};

// A fit stopped at one of its points answers the interruption, unloads what it made and stores nothing: the project
// keeps the fit that it had, although a fit of its new logic stores another.
TEST(RUN_FIT, StoppedAtAnyPointItStoresNothing)
{
    TEST_FIT fit(random_blif(FITTED));
    fit.tcl("run_fit");
    TEST_PROJECT::update(random_blif(CHANGED));
    const std::vector<std::string> said = said_at_each_point(fit);
    const std::string changed = stored_checksum(fit);
    TEST_PROJECT::update(random_blif(FITTED));
    fit.tcl("run_fit");
    const std::string stored = stored_checksum(fit);
    ASSERT_NE(changed, stored);
    TEST_PROJECT::update(random_blif(CHANGED));

    struct CASE {
        std::string_view where;
        int nth;
    };
    const CASE cases[] = {
        {"halfway through placement", point_after(said, "place stage, place and route 50%")},
        // The checks are done; storing would take the fit to its end.
        {"before storing", point_after(said, "Fitter: checking and measuring the fitted design", true)},
    };
    for (const CASE& test : cases) {
        SCOPED_TRACE(test.where);
        ASSERT_GT(test.nth, 0) << "the fit has no such point";
        fit.messages.clear();
        {
            const TEST_STOP_AT stop(test.nth);
            EXPECT_THAT(test_error_of(fit, "run_fit"), HasSubstr(TEST_INTERRUPTED));
            EXPECT_EQ(stop.reached(), test.nth);
        }
        EXPECT_EQ(TEST_FIT::env(), nullptr);
        EXPECT_THAT(fit.messages.text(), Not(HasSubstr("storing the project")));
        EXPECT_EQ(stored_checksum(fit), stored);
    }
}

// With too few tracks negotiation gives up, and the router's last round routes what it can without sharing. Stopped in
// that round, the fit answers the stop rather than the failure.
TEST(RUN_FIT, StoppedInTheRoutersLastRoundItAnswersTheStop)
{
    TEST_FIT fit(random_blif(FITTED), {.tracks = 3});
    const int nth = point_after(said_at_each_point(fit), "anew where nothing is shared");
    ASSERT_GT(nth, 0) << "the fit came to no point once negotiation gave up:\n" << fit.messages.text();
    ASSERT_THAT(fit.messages.text(), HasSubstr("Cannot route"));
    fit.messages.clear();
    {
        const TEST_STOP_AT stop(nth);
        EXPECT_THAT(test_error_of(fit, "run_fit"), HasSubstr(TEST_INTERRUPTED));
        EXPECT_EQ(stop.reached(), nth);
    }
    EXPECT_EQ(TEST_FIT::env(), nullptr);
    EXPECT_THAT(fit.messages.text(), Not(HasSubstr("Cannot route")));
}

} // namespace
