#include "platform/core/named_enum.h"

#include <gtest/gtest.h>

NAMED_ENUM(SAMPLE, int,
           BELOW = -2, // a comment, with = and commas
           NEXT, MASK = 0x10, );

TEST(NAMED_ENUM, names_agree_with_the_compiler)
{
    EXPECT_EQ(enum_values<SAMPLE>(), (std::vector{SAMPLE::BELOW, SAMPLE::NEXT, SAMPLE::MASK}));
    EXPECT_EQ(enum_name(SAMPLE::NEXT), "NEXT");
    EXPECT_EQ(enum_name(SAMPLE{7}), "");
    EXPECT_EQ(enum_from_name<SAMPLE>("mask"), SAMPLE::MASK);
    EXPECT_EQ(enum_from_name<SAMPLE>("MAS"), std::nullopt);
    EXPECT_EQ(enum_from_number<SAMPLE>(7), std::nullopt);
}
