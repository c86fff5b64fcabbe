#include "fitter/fdrgn/retiming/fdrgn_retimer.h"
#include "platform/core/random.h"
#include "platform/reports/rdb_names.h"
#include "platform/reports/rdb_report.h"
#include "tests/fitter/fdrgn/retiming/retiming_fixture.h"
#include "tests/support/test_netlist.h"

using testing::IsEmpty;

namespace {

/// Inputs a and b pass `before` registers each, then six levels of LUTs, then `after` registers. Every level inverts,
/// and the registers power up at mixed levels.
std::string unbalanced_pipeline(int before, int after)
{
    std::string blif = ".inputs clk a0 b0\n" + fmt::format(".outputs r{}\n", after);
    for (int stage = 1; stage <= before; ++stage) {
        blif += latch(fmt::format("a{}", stage - 1), fmt::format("a{}", stage), stage % 2);
        blif += latch(fmt::format("b{}", stage - 1), fmt::format("b{}", stage));
    }
    for (int level = 1; level <= 6; ++level)
        blif += fmt::format(
            ".names {} b{} {}\n{}", level == 1 ? fmt::format("a{}", before) : fmt::format("n{}", level - 1), before,
            level == 6 ? "r0" : fmt::format("n{}", level), level == 3 ? "01 1\n10 1\n" : "00 1\n11 1\n");
    for (int stage = 1; stage <= after; ++stage)
        blif += latch(fmt::format("r{}", stage - 1), fmt::format("r{}", stage), stage % 2);
    return blif;
}

int depth_of(const CDB_ATOM_NODE* atom)
{
    int depth = 0;
    for (const CDB_ATOM_ITERM* iterm : atom->iterms())
        if (iterm->get_source() && iterm->get_source()->get_my_node()->is_lcell())
            depth = std::max(depth, 1 + depth_of(iterm->get_source()->get_my_node()));
    return depth;
}

int longest_lut_path()
{
    int longest = 0;
    for (const CDB_ATOM_NODE* atom : TEST_FIT::top().nodes())
        longest = std::max(longest, depth_of(atom));
    return longest;
}

/// Registers and LUTs in loops, with inversions at the registers and mixed power-up levels.
std::string tangle(uint64_t seed)
{
    constexpr int REGISTERS = 24;
    constexpr int LUTS = 50;
    GEN_RANDOM random(seed);
    const auto below = [&random](int count) { return static_cast<int>(random.below(static_cast<uint32_t>(count))); };
    const auto source = [&](int lut) {
        return lut > 0 && below(2) == 0 ? fmt::format("n{}", lut - 1 - below(std::min(lut, 4)))
                                        : fmt::format("r{}", below(REGISTERS));
    };
    std::string blif = ".inputs clk i\n.outputs o\n.names r1 r2 r3 o\n100 1\n010 1\n001 1\n111 1\n" + latch("i", "r0");
    for (int lut = 0; lut < LUTS; ++lut)
        blif += fmt::format(".subckt lcell DATAA={} {}DATAB={} COMBOUT=n{}\n.param LUT_MASK {}\n", source(lut),
                            below(3) == 0 ? "!" : "", source(lut), lut,
                            below(4) == 0 ? "0x1111111111111111" : "0x6666666666666666");
    for (int reg = 1; reg < REGISTERS; ++reg)
        blif +=
            fmt::format(".subckt dff {}D={} CLK=clk Q=r{}\n.param POWERS_UP_HIGH {}\n", below(3) == 0 ? "!" : "",
                        reg % 3 == 0 ? fmt::format("r{}", reg - 1) : fmt::format("n{}", below(LUTS)), reg, below(2));
    return blif;
}

const std::string TIGHT_CLOCK = "create_clock -period 0.6 clk";

// A successful early retiming tells the design of the registers that it made
// (FDRGN_RETIMER::update_atoms_after_early_retime). The design keeps no tables of atoms beside the netlist here, so no
// test can see that step.
TEST(EarlyRetiming, BalancesAPipelineFromEitherEnd)
{
    for (const auto& [before, after] : {std::pair(1, 2), std::pair(2, 1)}) {
        TEST_FIT fit(unbalanced_pipeline(before, after));
        fit.tcl(TIGHT_CLOCK);
        fit.begin();
        ASSERT_TRUE(FDRGN_RETIMER::run_prefit_early_retiming_flow(fit.env()));
        EXPECT_EQ(longest_lut_path(), 3) << before;
        EXPECT_TRUE(fit.keeps_function());
    }
}

TEST(EarlyRetiming, LeavesAloneWhatItMustNotMove)
{
    const std::pair<const char*, std::string> cases[] = {
        {"setup is met", "create_clock -period 5 clk"},
        {"named in a constraint", TIGHT_CLOCK + "; set_clock_latency 0.01 r1"},
        {"LUT on a false path", TIGHT_CLOCK + "; set_false_path -hold -through r0"},
        {"assigned", TIGHT_CLOCK + "; set_assignment -to r1 REGISTER_BYPASS OFF"},
    };
    for (const auto& [name, script] : cases) {
        TEST_FIT fit(unbalanced_pipeline(1, 2));
        fit.tcl(script);
        fit.begin();
        const std::string before = fit.checksum();
        EXPECT_TRUE(FDRGN_RETIMER::run_prefit_early_retiming_flow(fit.env()));
        EXPECT_EQ(fit.checksum(), before) << name;
    }
}

TEST(EarlyRetiming, KeepsARegisterWhosePowerUpValueItsLutCannotGive)
{
    TEST_FIT fit(".inputs clk a\n.outputs y\n.names q m\n0 1\n.names m n\n0 1\n.names n never\n- 0\n" +
                 latch("a", "q") + latch("never", "r", 1) + latch("r", "y"));
    fit.tcl(TIGHT_CLOCK);
    fit.begin();
    EXPECT_TRUE(FDRGN_RETIMER::run_prefit_early_retiming_flow(fit.env()));
    EXPECT_TRUE(fit.atom("r")->is_live());
    EXPECT_TRUE(fit.keeps_function());
}

TEST(RetimeStage, ImprovesSetupOfARoutedPipeline)
{
    const CFG_OVERRIDE no_early_retiming("rtm_enable_early_retiming", "off");
    for (const auto& [before, after] : {std::pair(1, 2), std::pair(2, 1)}) {
        TEST_FIT fit(unbalanced_pipeline(before, after));
        fit.tcl(TIGHT_CLOCK);
        ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
        const PICOSECONDS routed = worst_slack();
        ASSERT_TRUE(fit.run_to(FIT_STAGE::RETIME));
        EXPECT_GT(worst_slack(), routed + 300) << before;
        EXPECT_EQ(fit.messages.count("FDRGN_FITTER_TESSEL_RETIMER_END"), 1);
        EXPECT_THAT(fit.faults(), IsEmpty());
        EXPECT_TRUE(fit.keeps_function());
    }
}

TEST(RetimeStage, DoesNotTouchADesignThatMeetsSetup)
{
    TEST_FIT fit(unbalanced_pipeline(1, 2));
    ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
    const std::string routed = fit.checksum();
    ASSERT_TRUE(fit.run_to(FIT_STAGE::RETIME));
    EXPECT_EQ(fit.checksum(), routed);
}

TEST(WholeFit, StaysLegalAndEqualWithEveryKindOfRetiming)
{
    int gains = 0;
    for (uint64_t seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE(seed);
        const CFG_OVERRIDE depopulation("skip_early_depop", seed & 1 ? "off" : "on");
        const CFG_OVERRIDE early("rtm_enable_early_retiming", seed & 2 ? "off" : "on");
        TEST_FIT fit(tangle(seed), {.family = seed & 4 ? FAMILY::QZ : FAMILY::KR});
        fit.tcl(TIGHT_CLOCK);
        ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
        EXPECT_EQ(fabric_registers().empty(), (seed & 1) == 0);
        const PICOSECONDS routed = worst_slack();
        ASSERT_TRUE(fit.run_to(FIT_STAGE::RETIME));
        EXPECT_GE(worst_slack(), routed);
        gains += worst_slack() > routed;
        ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
        EXPECT_THAT(fit.faults(), IsEmpty());
        EXPECT_TRUE(fit.keeps_function());
    }
    EXPECT_GE(gains, 8);
}

TEST(RestrictionReport, ListsWhatCannotMoveWhileTimingIsOn)
{
    for (const bool is_timed : {true, false}) {
        const CFG_OVERRIDE timing("tdc_timing_driven", is_timed ? "on" : "off");
        TEST_FIT fit(".inputs clk other a e\n.outputs y\n" + latch("a", "first") + latch("first", "free") +
                     ".subckt dff D=free CLK=clk ENA=e Q=gated\n.latch gated y re other 0\n");
        fit.begin();
        EXPECT_TRUE(FDRGN_RETIMER::generate_tessel_reg_restriction_report(fit.env()));
        const RDB_TABLE_OBJECT* table = RDB_REPORT::get_report(REPORT_LABEL::FIT)
                                            .get_main_folder()
                                            .find_table(RDB_TESSEL_REGISTER_RESTRICTIONS_TABLE);
        ASSERT_EQ(table != nullptr, is_timed);
        if (!table)
            continue;
        EXPECT_EQ(table->get_creator_module(), "FIT");
        EXPECT_EQ(table->get_rows(), (std::vector<RDB_ROW>{{"Register", "Restriction"},
                                                           {"first", "Next to an unconstrained path"},
                                                           {"gated", "Has a clock enable"},
                                                           {"y", "Between two clock domains"}}));
    }
}

} // namespace
