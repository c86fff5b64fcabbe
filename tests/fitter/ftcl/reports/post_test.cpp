#include "fitter/ftcl/reports/failure_stats.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/settings.h"
#include "platform/tcl/interpreter.h"

#include <gtest/gtest.h>

namespace {

TEST(ECO_POST, free_text_arrives_as_formatted)
{
    const ATCL_INTERPRETER tcl;
    const MSG_CAPTURE shown;
    ftcl_eco_post_error("Failed to find iterm: \"%s\"", "d[3] $x \\ {");
    ftcl_eco_post_message("info", "-help");
    ftcl_eco_post_message("info", "%s", std::string(5000, 'x'));
    std::string words;
    for (int count = 0; count < 2500; ++count)
        words += "x ";
    ftcl_eco_post_message("info", "%s", words);
    // A word that long is shortened, and a long text is cut.
    EXPECT_EQ(shown.text(),
              "Error: Failed to find iterm: \"d[3] $x \\ {\"\nInfo: -help\nInfo: " + std::string(100, 'x') +
                  " [... 4900 of 5000 characters left out ...]\nInfo: " + words.substr(0, 4095) + "\n");
}

[[noreturn]] void post_with_suppression_switched_off_too_late()
{
    const ATCL_INTERPRETER tcl;
    const MSG_CAPTURE shown;
    cfg_set_on("ftcl_eco_suppress_errors");
    ftcl_eco_post_message("info", "first");
    cfg_set_off("ftcl_eco_suppress_errors");
    ftcl_eco_post_error("second");
    ftcl_eco_post_msg(ftcl_msg_eco_node_not_found("n"));
    std::fputs(shown.text().c_str(), stderr);
    std::_Exit(0);
}

TEST(ECO_POST, suppression_is_settled_at_the_first_posting)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, in which nothing has been posted
    EXPECT_EXIT(post_with_suppression_switched_off_too_late(), testing::ExitedWithCode(0),
                "^Info: first\nWarning: second\nWarning \\(20874\\): ECO: Node with name n ");
}

TEST(PLACEMENT_FAILURES, shares_are_of_their_own_level)
{
    using KIND = FTCL_ECO_CLOCK_FAILURE::KIND;
    FTCL_ECO_PLACEMENT_FAILURE_STATS stats;
    EXPECT_TRUE(stats.post_message("r", "").is_null());

    // Failures of one kind with other regions are lines of their own; equal ones count together.
    const VCM_FIND_LOC_RESULT clock{.status = VCM_FIND_LOC_STATUS::CLOCK_ILLEGAL};
    const FTCL_ECO_CLOCK_FAILURE two_regions{KIND::BETWEEN_REGIONS, {{1, 1, 1, 1}, {2, 2, 2, 2}}};
    stats.add({GID::NONE, VCM_FIND_LOC_STATUS::IMPLEMENT, VCM_IMPLEMENT_STATUS::NO_ROUTE}, {});
    for (int count = 0; count < 196; ++count)
        stats.add({.status = VCM_FIND_LOC_STATUS::NO_EMPTY_LOCATION}, {});
    stats.add(clock, {KIND::ROW_ILLEGAL});
    stats.add(clock, two_regions);
    stats.add(clock, {KIND::BETWEEN_REGIONS, {{7, 7, 8, 8}}});
    stats.add(clock, two_regions);

    EXPECT_EQ(stats.post_message("r", ftcl_eco_region_to_string({5, 6, 1, 2}, true)).to_string(),
              "Warning (21934): ECO: Failed to find a valid location for node r in region (5, 6) -> (1, 2).\n"
              "    Warning (21935): 1% of the locations failed due to clock legality failure.\n"
              "        Warning (21959): 50% of the clock legality failures are due to the node being driven by one or "
              "more global signals that are only available within the regions: (1, 1), (2, 2) -> (2, 2).\n"
              "        Warning (21959): 25% of the clock legality failures are due to the node being driven by one or "
              "more global signals that are only available within the regions: (7, 7) -> (8, 8).\n"
              "        Warning (21959): 25% of the clock legality failures are due to row legality failure.\n"
              "    Warning (21935): 97% of the locations failed due to no empty location found.\n"
              "    Warning (21935): <1% of the locations failed due to no-route.\n");
}

} // namespace
