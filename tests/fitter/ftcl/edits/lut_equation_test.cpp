#include "fitter/ftcl/edits/ftcl_eco_lut_equation.h"
#include "platform/core/random.h"
#include "platform/netlist/cdb_lutmask.h"

#include <gtest/gtest.h>

TEST(LutEquation, IsWrittenTheWayAPersonWould)
{
    const std::pair<uint64_t, std::string_view> cases[] = {
        {0xFFFFFFFFFFFFFFFF, "VCC"},
        {0x0000000000000000, "GND"},
        {0x5555555555555555, "A"},
        {0xAAAAAAAAAAAAAAAA, "!A"},
        {0x0000FFFF0000FFFF, "E"},
        {0x1111111111111111, "A & B"},
        {0x7777777777777777, "B | A"},
        {0x6666666666666666, "!A ^ !B"},
        {0x9999999999999999, "!A ^ B"},
        {0x1515151515151515, "A & (C | B)"},
        {0x1B1B1B1B1B1B1B1B, "!A & C | A & B"},
        {0x1717171717171717, "B & C | A & (C | B)"},
        {0x5656565656565656, "!A ^ (!B | !C)"},
        {0x7D7D7D7D7D7D7D7D, "!B ^ !C | A"},
        {0x111F111F111F111F, "C & D | A & B"},
        {0x0000000000000001, "A & B & C & D & E & F"},
        {0x6996966996696996, "!A ^ !B ^ !C ^ !D ^ !E ^ !F"},
    };
    for (const auto& [mask, text] : cases)
        EXPECT_EQ(ftcl_eco_lut_mask_to_equation(mask), text);
}

TEST(LutEquation, ReadsBackAsTheSameFunction)
{
    const auto reads_back = [](uint64_t mask, int size) {
        const std::string text = ftcl_eco_lut_mask_to_equation(mask, size);
        CDB_LUTMASK expected;
        expected.set_value(size, mask);
        CDB_LUTMASK parsed{size};
        return parsed.set_equation(text) && parsed.mask == expected.mask ? testing::AssertionSuccess()
                                                                         : testing::AssertionFailure() << text;
    };
    for (uint64_t mask = 0; mask <= 0xFFFF; ++mask)
        ASSERT_TRUE(reads_back(mask, 4)) << mask;

    // An exclusive-or that don't-cares hide inside a product.
    EXPECT_TRUE(reads_back(0xDC500100DC500100, 6));
    GEN_RANDOM random;
    for (int count = 0; count < 300; ++count)
        ASSERT_TRUE(reads_back(random.next() & random.next(), 6));
}
