#include "fitter/ftcl/frame/commands.h"
#include "fitter/ftcl/frame/messages.h"
#include "platform/core/settings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(FTCL_CATALOG, registers_its_ids_beside_those_of_netforge)
{
    std::map<MSG_POST_TYPE, int> counts;
    const auto count = [&](unsigned id) { ++counts[MSG_INDEX::get_default_index().type_of(id).value()]; };
#define MESSAGE(factory, id, ...) count(id);
#define RESERVED(id, severity) count(id);
#include "fitter/ftcl/frame/messages.def"

    using enum MSG_POST_TYPE;
    EXPECT_EQ(counts, (std::map<MSG_POST_TYPE, int>{{ERROR, 32}, {WARNING, 9}, {INFO, 6}}));
    EXPECT_EQ(MSG_INDEX::get_default_index().registered().size(), 91U + 47U);
}

TEST(FTCL_CATALOG, suppression_silences_a_warning_and_never_an_error)
{
    const CFG_OVERRIDE suppressed("msg_suppress", "21763,20874");
    const MSG_CAPTURE shown;
    EXPECT_FALSE(ftcl_msg_eco_modified_node_unconnected("u|k").post());
    EXPECT_TRUE(ftcl_msg_eco_node_not_found("q[3]").post());
    EXPECT_EQ(shown.text(), "Error (20874): ECO: Node with name q[3] cannot be found in the netlist.\n");
}

TEST(FTCL_COMMANDS, a_word_matches_its_exact_name_or_one_that_it_alone_begins)
{
    struct WORD {
        std::string_view command, word, option;
    };
    constexpr WORD WORDS[] = {
        {"make_connection", "ti", "tieoff"},
        {"make_connection", "t", ""},
        {"make_connection", "he", "help"},
        {"make_connection", "", ""},
        {"report_connections", "l", ""},
        {"report_connections", "li", "limit"},
        {"report_connections", "from", "from"},
        {"fitter_report_timing", "h", "h"},
        {"fitter_report_timing", "fro", ""},
        {"fitter_report_timing", "from_", "from_clock"},
        {"eco", "command", ""},
    };
    std::vector<ATCL_CMD> commands = ftcl_eco_commands();
    commands.push_back(ftcl_eco_advanced_commands().front());
    for (const WORD& row : WORDS) {
        const auto matches = std::ranges::find(commands, row.command, &ATCL_CMD::name)->match(row.word);
        EXPECT_EQ(matches.size() == 1 ? matches.front()->name : "", row.option) << row.command << " -" << row.word;
    }
}

} // namespace
