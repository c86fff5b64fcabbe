#include "fitter/ftcl/frame/commands.h"
#include "fitter/ftcl/frame/messages.h"

#include <gtest/gtest.h>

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
