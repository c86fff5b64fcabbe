#include "fitter/fdrgn/delay_chains/fdrgn_pll_delay_chain_table.h"

#include <gmock/gmock.h>

using testing::Pair;
using testing::UnorderedElementsAre;

TEST(PllDelayChainTable, ExpandsToEveryRow)
{
    std::map<std::string, int> sums;
    for (const FDRGN_PLL_DELAY_CHAIN_TABLE_ENTRY& row : s_pll_delay_chain_table)
        sums[row.m_parameter] += row.m_value;
    EXPECT_EQ(s_pll_delay_chain_table.size(), 2592);
    EXPECT_THAT(sums, UnorderedElementsAre(Pair("m_buf", 462384), Pair("m_coarse", 91168), Pair("m_fine", 22864),
                                           Pair("n_buf", 458996), Pair("n_coarse", 94549), Pair("n_fine", 23600)));
}

TEST(PllDelayChainTable, TheLastRowOfACornerHolds)
{
    const std::map<std::string, int> fine = fdrgn_lookup_pll_delay_chain_values(686, "n_fine");
    EXPECT_EQ(fine.size(), 12);
    EXPECT_EQ(fine.at("MIN_fast_900mv_100c"), 36);
    EXPECT_EQ(fdrgn_lookup_pll_delay_chain_values(700, "m_coarse").at("MIN_fast_900mv_100c"), 156);
    EXPECT_THAT(fdrgn_lookup_pll_delay_chain_values(690, "m_buf"),
                UnorderedElementsAre(Pair("MIN_fast_900mv_125c", 677), Pair("MIN_fast_900mv_-40c", 581),
                                     Pair("3_slow_900mv_125c", 1250), Pair("3_slow_900mv_-40c", 1292)));
    EXPECT_TRUE(fdrgn_lookup_pll_delay_chain_values(1, "m_buf").empty());
}
