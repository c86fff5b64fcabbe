#include "platform/core/files.h"
#include "platform/core/md5.h"
#include "platform/core/messages.h"
#include "platform/core/random.h"
#include "platform/core/settings.h"
#include "platform/core/user_error.h"

#include <gtest/gtest.h>

namespace {

TEST(SETTINGS, an_override_gives_back_the_unset_state)
{
    {
        const CFG_OVERRIDE outer("sample_switch", "OFF");
        {
            const CFG_OVERRIDE inner("sample_switch", "");
            EXPECT_TRUE(cfg_is_on("sample_switch", true));
        }
        EXPECT_FALSE(cfg_is_on("sample_switch", true));
    }
    EXPECT_FALSE(cfg_has_value("sample_switch"));
}

TEST(SETTINGS, an_unreadable_value_warns_once_and_gives_the_default)
{
    for (const char* text : {"12x", "99999999999", "+-1"}) {
        const MSG_CAPTURE capture;
        const CFG_OVERRIDE value("sample_count", text);
        EXPECT_EQ(cfg_get_int_value("sample_count", 4), 4) << text;
        cfg_get_int_value("sample_count", 4);
        EXPECT_EQ(capture.count(MSG_POST_TYPE::WARNING), 1) << text;
    }
}

// Stored checksums and seeded placements rely on both.
TEST(REPEATABLE, digest_and_generator_give_the_published_values)
{
    EXPECT_EQ(QTL_MD5().add("message ").add("digest").hex_digest(), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(GEN_RANDOM(0).next(), 0xe220a8397b1dcdafU);
}

TEST(FILES, bytes_come_back_and_failures_are_user_errors)
{
    std::string content("a\0b", 3);
    content.append(100'000, 'x');
    fio_write_file("new/folder/file", content);
    EXPECT_EQ(fio_read_file("new/folder/file"), content);

    EXPECT_THROW(fio_read_file("missing"), USER_ERROR);
    EXPECT_THROW(fio_read_file("new/folder"), USER_ERROR);
    EXPECT_THROW(fio_write_file("new/folder/file/below", "x"), USER_ERROR);
    EXPECT_THROW(fio_write_file("/dev/full", "x"), USER_ERROR);
}

} // namespace
