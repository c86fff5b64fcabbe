#include "platform/core/debug_channel.h"
#include "platform/core/internal_error.h"
#include "platform/core/message_catalog.h"
#include "platform/core/settings.h"
#include "platform/core/text.h"

#include <gtest/gtest.h>

namespace {

constexpr MSG_FACTORY<std::string_view, int> SAMPLE_WARNING{{7, "WSAMPLE", "%2!d!% of %1!s!, again %1!s!for 5%"}};
constexpr MSG_FACTORY<> SAMPLE_ERROR{{8, "ESAMPLE", "broken"}};

TEST(MESSAGES, arguments_come_out_as_given)
{
    EXPECT_EQ(SAMPLE_WARNING("%2!d!/W", -3).text(), "-3% of %2!d!/W, again %2!d!/Wfor 5%");
}

// Whole, as the start of a port's name, in a catalog message and in free text; the text that a command posts stays.
TEST(MESSAGES, quoted_names_are_shortened_while_their_command_runs)
{
    const std::string name(2000, 'n');
    const std::string head(100, 'n');
    const std::string excerpt = fmt::format("{} [... 1900 of 2000 characters left out ...]", head);
    const std::string port = name + ":DATAA";
    const std::vector<std::string_view> words = {port, "short", name};
    const MSG_QUOTED_WORDS quoted(words);
    EXPECT_EQ(SAMPLE_WARNING(name, 2).text(), fmt::format("2% of {}, again {}for 5%", excerpt, excerpt));
    EXPECT_EQ(MSG_POST(MSG_POST_TYPE::ERROR, "no node " + name + " for " + port).text(),
              fmt::format("no node {} for {} [... 1906 of 2006 characters left out ...]", excerpt, head));
    EXPECT_EQ(MSG_POST(MSG_POST_TYPE::INFO, name).text(), name);
    EXPECT_EQ(MSG_POST(MSG_POST_TYPE::INFO, "n" + std::string(99, 'n')).text(), std::string(100, 'n'));
    EXPECT_EQ(gen_shorten_quoted_words("a " + std::string(5000, 'w')),
              fmt::format("a {} [... 4900 of 5000 characters left out ...]", std::string(100, 'w')));
}

TEST(MESSAGES, only_errors_survive_suppression)
{
    const CFG_OVERRIDE suppressed("msg_suppress", "70,7, 8");
    const MSG_CAPTURE capture;
    const int errors_before = msg_get_default_report().count(MSG_POST_TYPE::ERROR);

    MSG_POST error = SAMPLE_ERROR();
    error.add_msg(SAMPLE_WARNING("x", 1));
    error.add_msg({MSG_POST_TYPE::INFO, "detail"});
    EXPECT_FALSE(SAMPLE_WARNING("x", 1).post());
    EXPECT_TRUE(error.post());

    EXPECT_EQ(capture.text(), "Error (8): broken\n    Info: detail\n");
    EXPECT_EQ(msg_get_default_report().count(MSG_POST_TYPE::ERROR), errors_before + 1);
}

TEST(MESSAGES, a_debug_channel_shows_lines_up_to_its_level)
{
    MSG_DEBUG_CHANNEL& channel = MSG_DEBUG_CHANNEL::get("SAMPLE");
    EXPECT_FALSE(channel.print(2, "a channel that is off formats nothing: %d"));

    const MSG_DEBUG_CAPTURE capture("SAMPLE");
    channel.print(2, "%s has %u", std::string("q[3]"), size_t{5});
    channel.print(3, "too deep");
    EXPECT_EQ(capture.text(), "q[3] has 5\n");
}

TEST(INTERNAL_ERROR, names_condition_module_file_and_line)
{
    EXPECT_EXIT(MSG_INTERNAL_ERROR::report("x != 0", "/src/platform/fitter/fdrgn/hold/a.cpp", 12),
                testing::ExitedWithCode(70), "Module: FDRGN, File: fitter/fdrgn/hold/a.cpp, Line: 12\nx != 0");

    static constexpr MSG_DEFINITION twice[] = {SAMPLE_ERROR, SAMPLE_ERROR};
    EXPECT_EXIT(MSG_ID_REGISTRAR{twice}, testing::ExitedWithCode(70), "id 8 is registered twice");
}

} // namespace
