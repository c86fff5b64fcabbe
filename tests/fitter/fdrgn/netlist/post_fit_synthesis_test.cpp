#include "platform/engines/editor/vcm.h"
#include "platform/engines/placer/placer.h"
#include "platform/fitter/bsyn.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/timing/sta_slack_calculator.h"
#include "tests/support/design_queries.h"
#include "tests/support/test_fit.h"
#include "tests/support/test_netlist.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <deque>

using testing::IsEmpty;

namespace {

/// A routed design, by default on a family that does not retime.
struct ROUTED_FIT : TEST_FIT {
    ROUTED_FIT(const std::string& blif, const std::string& script, FAMILY family = FAMILY::VH_50)
        : TEST_FIT(blif, {.family = family})
    {
        tcl(script);
        EXPECT_TRUE(run_to(FIT_STAGE::ROUTE));
    }

    /// Runs one pass, chosen by its setting or by its name as a trick.
    void run_only(std::string_view pass) const
    {
        std::deque<CFG_OVERRIDE> settings;
        for (const char* key : {"bsyn_irtm", "bsyn_lut_rot", "bsyn_pr_resyn", "bsyn_wirelut_removal"})
            settings.emplace_back(key, pass == key ? "on" : "off");
        settings.emplace_back("bsyn_post_route_hipi_tricks", pass);
        const PICOSECONDS hold = worst_slack(STA_SCOPE::hold());
        EXPECT_TRUE(bsyn(BSYN_STRATEGY_TYPE::POST_ROUTE));
        EXPECT_GE(worst_slack(STA_SCOPE::hold()), std::min(hold, 0));
        EXPECT_THAT(faults(), IsEmpty());
        EXPECT_TRUE(keeps_function());
    }

    static bool has(std::string_view name)
    {
        return std::ranges::any_of(top().nodes(),
                                   [name](const auto* cell) { return cell->get_string_hpath() == name; });
    }
};

constexpr const char* TWO_REGISTERS = ".inputs clk a b\n.outputs z\n.latch a p re clk 0\n.latch b q re clk 0\n"
                                      ".latch last z re clk 0\n";

/// Each pass finds something to mend in it.
std::string three_luts()
{
    return std::string(TWO_REGISTERS)
        .append(".names p q x\n10 1\n.names x p y\n01 1\n10 1\n.names y q a last\n101 1\n01- 1\n");
}

TEST(POST_FIT_SYNTHESIS, RemovesAWireOnlyWhereTheGuardsAndHoldAllow)
{
    const std::string logic = std::string(TWO_REGISTERS).append(".names p q x\n11 1\n.names w q last\n10 1\n01 1\n");
    const std::string wire_lut = ".subckt lcell !DATAC=x COMBOUT=w\n.param LUT_MASK 0x0F0F0F0F0F0F0F0F\n";
    const std::string only_wire = std::string(TWO_REGISTERS).append(".names p last\n1 1\n");
    const std::string tight = "create_clock -period 0.3 clk";
    const struct {
        std::string blif;
        std::string script;
        const char* pass;
        const char* cell;
        bool goes;
    } cases[] = {
        {logic + wire_lut, tight, "bsyn_wirelut_removal", "w", true},
        {logic + wire_lut, "create_clock -period 10 clk", "bsyn_wirelut_removal", "w", false},
        {only_wire, tight + "; set_clock_latency 0.05 z", "bsyn_wirelut_removal", "last", false},
        {logic + ".subckt dff !D=x CLK=clk Q=w\n.param BYPASS 1\n", tight, "bypass_remove", "w", true},
        {logic + ".subckt dff D=x CLK=clk SCLR=p Q=w\n.param BYPASS 1\n", tight, "bypass_remove", "w", false},
    };
    for (const auto& [blif, script, pass, cell, goes] : cases) {
        SCOPED_TRACE(blif + script);
        const ROUTED_FIT fit(blif, script);
        fit.run_only(pass);
        EXPECT_NE(fit.has(cell), goes);
    }
}

TEST(POST_FIT_SYNTHESIS, TheGuardsCanBeSet)
{
    const ROUTED_FIT fit(std::string(TWO_REGISTERS).append(".names p w\n1 1\n.names w q last\n11 1\n"), "");
    const CFG_OVERRIDE setup_is_set("set_bsyn_remove_wirelut_setup_guard", "on");
    const CFG_OVERRIDE setup("bsyn_remove_wirelut_setup_guard", "20000");
    const CFG_OVERRIDE hold_is_set("set_bsyn_remove_wirelut_hold_guard", "on");
    for (const std::string_view guard : {"5000", "0"}) {
        const CFG_OVERRIDE hold("bsyn_remove_wirelut_hold_guard", guard);
        EXPECT_TRUE(bsyn(BSYN_STRATEGY_TYPE::WIRELUT_REMOVAL));
        EXPECT_EQ(fit.has("w"), guard != "0");
    }
}

TEST(POST_FIT_SYNTHESIS, EachPassMendsTheFaultThatItIsFor)
{
    for (const std::string_view pass : {"bsyn_pr_resyn", "bsyn_lut_rot", "pr_mdup", "incr_route"}) {
        SCOPED_TRACE(pass);
        const ROUTED_FIT fit(three_luts(), "");
        {
            VCM editor(VCM_STATE::ROUTED);
            VCM_IMPLEMENT_ARGS args;
            CDB_ATOM_ITERM* input = fit.atom("y")->get_input_term_by_type(INPUT_PORT::DATAA);
            if (pass == "pr_mdup")
                editor.set_location(fit.atom("y"), place_find_nearest_site(fit.atom("y"), {8, 8}));
            if (pass == "incr_route") {
                args.delay_budgets[input] = {{.min = 900}};
                editor.reroute(input);
            }
            ASSERT_TRUE(editor.implement(&args).is_ok());
        }
        const PICOSECONDS before = worst_slack(STA_SCOPE::setup());
        fit.run_only(pass);
        EXPECT_GT(worst_slack(STA_SCOPE::setup()), before);
    }
}

TEST(POST_FIT_SYNTHESIS, SurvivesCellsThatAnEditHasUnplaced)
{
    const ROUTED_FIT fit(three_luts(), "");
    {
        // Not legalized, as in an ECO that places the cells later.
        VCM editor(VCM_STATE::ROUTED);
        for (const char* cell : {"y", "last"})
            ASSERT_TRUE(editor.set_location(fit.atom(cell), GID::NONE));
    }
    const CFG_OVERRIDE tricks("bsyn_post_route_hipi_tricks", "none");
    EXPECT_TRUE(bsyn(BSYN_STRATEGY_TYPE::POST_ROUTE));
    EXPECT_TRUE(fit.keeps_function());
}

TEST(POST_FIT_SYNTHESIS, RetimingEvensOutAPipeline)
{
    std::string blif = ".inputs clk a b\n.outputs z\n.latch a x0 re clk 0\n.latch b q re clk 0\n"
                       ".latch x6 y re clk 0\n.latch y v re clk 0\n.latch v z re clk 0\n";
    for (int n = 1; n <= 6; ++n)
        blif += fmt::format(".names x{} q x{}\n{}\n", n - 1, n, n % 2 == 0 ? "10 1\n01 1" : "00 0");
    const CFG_OVERRIDE no_early_retiming("rtm_enable_early_retiming", "off");
    const ROUTED_FIT fit(blif, "create_clock -period 1 clk", FAMILY::KR);
    const PICOSECONDS before = worst_slack(STA_SCOPE::setup());
    fit.run_only("bsyn_irtm");
    EXPECT_GT(worst_slack(STA_SCOPE::setup()), before);
}

TEST(POST_FIT_SYNTHESIS, AFitWithPhysicalSynthesisIsFasterAndSound)
{
    // The stage would leave this set for the rest of the process.
    const CFG_OVERRIDE flow("bsyn_run_post_route_hipi_flow", "1");
    std::vector<PICOSECONDS> slacks;
    for (const char* option : {"off", "on"}) {
        TEST_FIT fit(random_blif({.luts = 120, .registers = 30}));
        fit.tcl(fmt::format("create_clock -period 1 clk; set_assignment PHYSICAL_SYNTHESIS {}", option));
        ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
        slacks.push_back(worst_slack(STA_SCOPE::setup()));
        EXPECT_GE(worst_slack(STA_SCOPE::hold()), 0);
        EXPECT_THAT(fit.faults(), IsEmpty());
        EXPECT_TRUE(fit.keeps_function());
    }
    EXPECT_GT(slacks[1], slacks[0]);
}

} // namespace
