#include "fitter/fdrgn/delay_chains/fdrgn_delay_chain_op.h"
#include "platform/core/debug_channel.h"
#include "platform/core/enums/device_trait.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/assignments.h"
#include "platform/timing/sta_slack_calculator.h"
#include "platform/timing/tdb_cell_model.h"
#include "tests/support/test_fit.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace {

constexpr std::string_view INPUT_REGISTERS = R"(.model top
.inputs clk a b c
.outputs x y z
.latch a x re clk 0
.latch b y re clk 0
.latch c z re clk 0
.end
)";

PICOSECONDS slack_at(std::string_view ff, STA_SCOPE scope)
{
    return *STA_SLACK_CALCULATOR().get_worst_slack(TEST_FIT::atom(ff)->get_input_term_by_type(INPUT_PORT::D), scope);
}

int64_t input_chain(std::string_view pad)
{
    return TEST_FIT::atom(pad)->get_parameter(ATOM_PARAMETER::INPUT_DELAY_CHAIN);
}

} // namespace

TEST(DelayChains, OnlyAFailingPinThatTheUserHasNotSetIsDelayed)
{
    TEST_FIT fit(INPUT_REGISTERS);
    fit.tcl("create_clock -name clk -period 10 [get_ports clk]; set_input_delay -clock clk 3 [get_ports {a b c}];"
            "set_assignment -to b INPUT_DELAY_CHAIN 2");
    ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
    for (const auto& [pin, ff] : {std::pair{"a", "x"}, {"b", "y"}})
        fit.tcl(fmt::format("set_input_delay -clock clk {} [get_ports {}]",
                            (2900 - slack_at(ff, STA_SCOPE::hold())) / 1000.0, pin));
    ASSERT_EQ(slack_at("x", STA_SCOPE::hold()), -100);

    EXPECT_TRUE(fdrgn_auto_delay_chain_work(fit.env()));
    EXPECT_GE(slack_at("x", STA_SCOPE::hold()), 0);
    EXPECT_GE(slack_at("x", STA_SCOPE::setup()), 0);
    EXPECT_EQ(slack_at("y", STA_SCOPE::hold()), -100);
    EXPECT_EQ(input_chain("b~pad"), 2);
    EXPECT_EQ(input_chain("c~pad"), 0);
}

TEST(DelayChains, TheSettingBalancesSetupAndHold)
{
    TEST_FIT fit(INPUT_REGISTERS);
    fit.tcl("create_clock -name clk -period 1.5 [get_ports clk]; set_input_delay -clock clk 0.2 [get_ports a]");
    ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));

    const auto worse_slack = [] {
        return std::min(slack_at("x", STA_SCOPE::hold()), slack_at("x", STA_SCOPE::setup()));
    };
    const PICOSECONDS chosen = worse_slack();
    EXPECT_THAT(input_chain("a~pad"), testing::AllOf(testing::Gt(0), testing::Lt(63)));
    for (int setting = 0; setting <= 63; ++setting) {
        fit.atom("a~pad")->set_parameter(ATOM_PARAMETER::INPUT_DELAY_CHAIN, setting);
        EXPECT_LE(worse_slack(), chosen) << setting;
    }
}

// set_assignment refuses both, but a project stored before it judged them may hold them.
TEST(DelayChains, ASettingThatCannotBeMadeFailsPreparation)
{
    struct CASE {
        PROJECT_OPTION option;
        std::string_view value;
        std::string_view error;
    };
    const CASE cases[] = {
        {PROJECT_OPTION::INPUT_DELAY_CHAIN, "64",
         "INPUT_DELAY_CHAIN on pin a to 64 -- legal setting range is from 0 to 63"},
        {PROJECT_OPTION::OUTPUT_DELAY_CHAIN, "1", "OUTPUT_DELAY_CHAIN to 1 -- option is not used on pin a"},
    };
    for (const auto& [option, value, error] : cases) {
        TEST_FIT fit(INPUT_REGISTERS);
        ACF_MANAGER::get().set(option, value, "a");
        EXPECT_FALSE(fit.run_to(FIT_STAGE::PLAN));
        EXPECT_THAT(fit.messages.text(), testing::HasSubstr(error));
        std::filesystem::create_directory("next");
        std::filesystem::current_path("next");
    }
}

TEST(DelayChains, EachStepTellsItsWorkAndAnUndefinedStepStops)
{
    TEST_FIT fit(INPUT_REGISTERS);
    fit.tcl("set_assignment -to a INPUT_DELAY_CHAIN 5");
    ASSERT_TRUE(fit.run_to(FIT_STAGE::PLAN));
    fit.atom("a~pad")->set_parameter(ATOM_PARAMETER::INPUT_DELAY_CHAIN, 0);
    const MSG_DEBUG_CAPTURE debug("FDRGN");
    FDRGN_DELAY_CHAIN_OP chains(fit.env());

    using enum DELAY_CHAIN_STEP;
    const std::pair<DELAY_CHAIN_STEP, std::string_view> steps[] = {
        {READ_USER_INFO, "Read User Info"},
        {READ_USER_INFO_POST_FPP, "Read User Info"},
        {VALIDATE_CHAIN_INFO, "Validate Chain Info"},
        {VALIDATE_TO_OTHER_ASSIGNMENTS, "Validate to Other Assignments"},
    };
    for (const auto& [step, work] : steps) {
        const size_t start = debug.text().size();
        EXPECT_TRUE(chains.work(step)) << work;
        EXPECT_EQ(debug.text().substr(start),
                  fmt::format("        performing:  {}........\n            * SUCCESS *\n", work));
    }
    EXPECT_EQ(input_chain("a~pad"), 5);
    // The automatic step leaves a chain that the user has set.
    EXPECT_TRUE(chains.work(AUTO_DELAY_CHAINS));
    EXPECT_EQ(input_chain("a~pad"), 5);
    EXPECT_DEATH(chains.work(static_cast<DELAY_CHAIN_STEP>(4)), "Delay Chain step not defined");
}

TEST(DelayChains, TheAutomaticStepRunsWhereTheDeviceLetsTheFitterChoose)
{
    for (const bool may_choose : {true, false}) {
        TEST_FIT fit(INPUT_REGISTERS,
                     {.traits = {{{TRAIT_KIND::DEVICE, enum_number(DEVICE_TRAIT::AUTO_DELAY_CHAINS)}, may_choose}}});
        fit.tcl("create_clock -name clk -period 10 [get_ports clk]; set_input_delay -clock clk 3 [get_ports a]");
        ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
        fit.tcl(fmt::format("set_input_delay -clock clk {} [get_ports a]",
                            (2900 - slack_at("x", STA_SCOPE::hold())) / 1000.0));
        ASSERT_EQ(slack_at("x", STA_SCOPE::hold()), -100);

        EXPECT_TRUE(FDRGN_DELAY_CHAIN_OP(fit.env()).work(DELAY_CHAIN_STEP::AUTO_DELAY_CHAINS));
        EXPECT_EQ(slack_at("x", STA_SCOPE::hold()) >= 0, may_choose);
        EXPECT_EQ(input_chain("a~pad") > 0, may_choose);
        std::filesystem::create_directory("next");
        std::filesystem::current_path("next");
    }
}

TEST(DelayChains, ThoseOfAPllMoveItsClock)
{
    TEST_FIT fit(".model top\n.inputs clk a\n.outputs y\n.subckt pll INCLK=clk OUTCLK=fast\n.latch a x re clk 0\n"
                 ".latch x y re fast 0\n.end\n");
    fit.tcl("create_clock -name clk -period 10 [get_ports clk]");
    ASSERT_TRUE(fit.run_to(FIT_STAGE::PLACE));

    // The reference buffer of this device is 30 ps faster than its feedback buffer.
    const PICOSECONDS annotated = slack_at("y", STA_SCOPE::setup(TDB_CORNER::SLOW_HOT));
    fit.atom("fast")->clear_parameter(tdb_pll_chain_delay_parameter(TDB_CORNER::SLOW_HOT));
    EXPECT_EQ(slack_at("y", STA_SCOPE::setup(TDB_CORNER::SLOW_HOT)) - annotated, 30);
}
