#include "fitter/fdrgn/netlist/fdrgn_resyn.h"
#include "platform/core/debug_channel.h"
#include "platform/engines/mapper/watm_env.h"
#include "platform/fitter/fitcc_atom_mod_drc.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/timing/sta_slack_calculator.h"
#include "platform/timing/tdb_manager.h"
#include "tests/support/test_fit.h"
#include "tests/support/test_netlist.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <random>

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

/// Registers r0 to r15, their parity as a chain x1 to x15, and two more registers in a row.
std::string parity_blif()
{
    std::string blif = ".inputs clk\n.outputs z\n.latch x15 y re clk 0\n.latch y z re clk 0\n";
    for (int n = 0; n < 16; ++n) {
        blif += fmt::format(".inputs a{0}\n.latch a{0} r{0} re clk 0\n", n);
        if (n > 0)
            blif += fmt::format(".names {}{} r{} x{}\n10 1\n01 1\n", n == 1 ? 'r' : 'x', n - 1, n, n);
    }
    return blif;
}

/// A planned design with the option on and its registers where the source has them.
struct RESYN_FIT : TEST_FIT {
    explicit RESYN_FIT(const std::string& blif = parity_blif(), FAMILY family = FAMILY::KR)
        : TEST_FIT(blif, {.family = family})
    {
        const CFG_OVERRIDE no_early_retiming("early_retiming_in_plan", "off");
        tcl("set_assignment PREFIT_RESYNTHESIS on");
        EXPECT_TRUE(run_to(FIT_STAGE::PLAN));
    }

    /// Answers the debug lines.
    static std::string resynthesize(bool physical = false)
    {
        const MSG_DEBUG_CAPTURE debug("FDRGN");
        EXPECT_TRUE(FDRGN_RESYN_WRAPPER::run(env()->get_cmp(), env(), physical));
        return debug.text();
    }

    static PICOSECONDS slack()
    {
        env()->get_tdc_utility_or_create_if_necessary();
        return STA_SLACK_CALCULATOR().get_summary(STA_SCOPE::setup()).worst_slack.value();
    }
};

TEST(RESYNTHESIS, ThePlaceStageFlattensAParityChain)
{
    RESYN_FIT fit;
    const PICOSECONDS before = fit.slack();
    ASSERT_EQ(watm_logic_depth(fit.top()), 15);
    ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
    EXPECT_EQ(watm_logic_depth(fit.top()), 2);
    EXPECT_GT(fit.slack(), before);
    EXPECT_THAT(fit.faults(), IsEmpty());
    EXPECT_TRUE(fit.keeps_function());
}

TEST(RESYNTHESIS, AFourInputMappingLosesDepthAndCells)
{
    // Mapped to four inputs, they begin 13 and 23 levels deep.
    for (const auto& [name, most] : {std::pair("tseng", 9), {"frisc", 15}}) {
        const std::optional<FIO_PATH> circuit = find_benchmark(name);
        if (!circuit)
            GTEST_SKIP() << "the benchmark circuits are not there";
        RESYN_FIT fit(fio_read_file(*circuit));
        const size_t atoms = fit.top().size();
        fit.resynthesize();
        EXPECT_LE(watm_logic_depth(fit.top()), most) << name;
        EXPECT_LT(fit.top().size(), atoms) << name;
        EXPECT_TRUE(fit.keeps_function()) << name;
    }
}

TEST(RESYNTHESIS, RunsOnlyWhenItIsAskedTo)
{
    const struct {
        const char* option;
        const char* setting;
        const char* value;
        bool is_placed;
        const char* says;
    } cases[] = {
        {"off", "none", "", false, "SYN_TAG: RACAD mapper is not running. ACF is OFF"},
        {"off", "watm_resyn_timing_analysis_only", "on", false, "IC delays"},
        {"on", "tdc_timing_driven", "off", false, "Timing-driven compile is OFF"},
        {"on", "watm_resyn_physical", "on", false, ""},
        {"on", "none", "", true, ""},
    };
    for (const auto& [option, setting, value, is_placed, says] : cases) {
        SCOPED_TRACE(setting);
        RESYN_FIT fit;
        fit.tcl(fmt::format("set_assignment PREFIT_RESYNTHESIS {}", option));
        const CFG_OVERRIDE override(setting, value);
        if (is_placed)
            fit.atom("y")->set_eplace_location({1, 1});
        const std::string before = fit.checksum();
        EXPECT_THAT(fit.resynthesize(), HasSubstr(says));
        EXPECT_EQ(fit.checksum(), before);

        const CFG_OVERRIDE forced("watm_resyn", "on");
        fit.resynthesize();
        EXPECT_EQ(fit.checksum() == before, is_placed);
    }
}

TEST(RESYNTHESIS, RestrictedCellsStayAsTheyAre)
{
    RESYN_FIT fit;
    const CFG_OVERRIDE names("fdrgn_read_dont_touch_atom_names", "on");
    fio_write_file("dont_touch.txt", "X3\tx5\n" + std::string(1000, 'n') + "x7");
    fit.atom("x12")->set_parameter(ATOM_PARAMETER::TIMING_DONT_TOUCH, 1);
    const auto describe = [&](const char* name) {
        const CDB_ATOM_NODE* cell = fit.atom(name);
        return std::tuple(cell->get_id(), cell->get_lutmask(), cell->get_source_of(INPUT_PORT::DATAA));
    };
    // A flow keeps a cell of its own.
    fit.env()->get_atom_mod_drc()->keep_atom(fit.atom("x9"));
    const auto before = std::array{describe("x5"), describe("x7"), describe("x9"), describe("x12")};
    EXPECT_THAT(fit.resynthesize(), HasSubstr("2 from user file"));
    EXPECT_EQ((std::array{describe("x5"), describe("x7"), describe("x9"), describe("x12")}), before);
    fit.env()->get_atom_mod_drc()->forget_kept_atoms();
    EXPECT_ANY_THROW(fit.atom("x3"));
    EXPECT_TRUE(fit.keeps_function());
}

TEST(RESYNTHESIS, ADontTouchFileThatIsNoFileNamesNothingAndKeepsNoOneWaiting)
{
    RESYN_FIT fit;
    const CFG_OVERRIDE names("fdrgn_read_dont_touch_atom_names", "on");
    std::filesystem::remove("dont_touch.txt");
    ASSERT_EQ(mkfifo("dont_touch.txt", 0600), 0);
    EXPECT_THAT(fit.resynthesize(), HasSubstr("0 from user file"));
    std::filesystem::remove("dont_touch.txt");
}

TEST(RESYNTHESIS, OnlyTheLastIterationRecoversArea)
{
    RESYN_FIT fit;
    for (const char* none : {"0", "-1"}) {
        const CFG_OVERRIDE iterations("fdrgn_resyn_max_iterations", none);
        EXPECT_THAT(fit.resynthesize(), Not(HasSubstr("FDRGN_RESYN Step")));
    }
    const CFG_OVERRIDE iterations("fdrgn_resyn_max_iterations", "3");
    EXPECT_THAT(fit.resynthesize(),
                ContainsRegex("RESYN-iter-1 - running map for pure timing.*RESYN-iter-2 - running map for pure "
                              "timing.*Step RESYN - running map with area recovery"));
    EXPECT_TRUE(fit.keeps_function());
}

TEST(RESYNTHESIS, SkewsAndEstimatesDoNotOutliveTheirUse)
{
    const CFG_OVERRIDE show("fdrgn_resyn_show_skews", "on");
    const CFG_OVERRIDE no_mapping("fdrgn_resyn_max_iterations", "0");
    const CFG_OVERRIDE command("watm_resyn_sta_cmd", "\"incr analyses\"");
    for (const std::string_view debug : {"off", "on"}) {
        const CFG_OVERRIDE mapper_debug("watm_debug", debug);
        RESYN_FIT fit;
        const PICOSECONDS before = fit.slack();
        EXPECT_THAT(fit.resynthesize(), HasSubstr("SYN_TAG: RACAD is ON"));
        EXPECT_EQ(fit.tcl("set analyses"), debug == "on" ? "2" : "1");
        const std::string skews = fio_read_file("skews.txt");
        EXPECT_EQ(std::ranges::count(skews, '\n'), 18);
        EXPECT_THAT(skews, ContainsRegex("Skew \\( *[1-9][0-9, ]*\\) : y\\|CLK->y\n"));

        TDB_NETLIST& timing = *TDB_MANAGER::get()->get_tdb_netlist();
        EXPECT_EQ(timing.get_keeper(fit.atom("y"))->get_clock_edge()->get_4_delays(), TDB_DELAYS{});
        EXPECT_NE(STA_SLACK_CALCULATOR().get_summary(STA_SCOPE::setup()).worst_slack, before);
        EXPECT_EQ(fit.slack(), before);
    }
    RESYN_FIT fit(parity_blif(), FAMILY::VH_15);
    EXPECT_THAT(fit.resynthesize(), HasSubstr("SYN_TAG: RACAD is OFF"));
}

TEST(RESYNTHESIS, ARegisterWithoutAClockHasNoSkew)
{
    RESYN_FIT fit(parity_blif() + ".outputs stuck\n.subckt dff D=x3 Q=stuck\n");
    fit.resynthesize();
    EXPECT_TRUE(fit.keeps_function());
}

// Inversions, ties, constants, shared and repeated inputs, and gates of every kind, with a partition among them.
TEST(RESYNTHESIS, KeepsTheFunctionOfRandomLogic)
{
    constexpr uint64_t A = 0x5555555555555555, B = 0x3333333333333333, C = 0x0F0F0F0F0F0F0F0F, D = 0x00FF00FF00FF00FF;
    constexpr uint64_t MASKS[] = {
        A ^ B,       ~(A ^ B ^ C), A & B, A | B,  ~A,     (A ^ B) & C,        (A & B) ^ C,
        (A & B) | C, A ^ B ^ D,    A,     A & ~B, ~A | C, (A & B) | (~A & C), ((A & B) | (C & D))};
    std::mt19937 random(1);
    for (int round = 0; round < 25; ++round) {
        std::string blif = ".model top\n.inputs n0 n1 n2 n3 n4 n5 n6 n7\n.subckt child i=n20 j=n3 k=$false o=from\n"
                           ".cname u\n.outputs from\n";
        for (int n = 8; n < 70; ++n) {
            blif += ".subckt lcell";
            for (const char port : {'A', 'B', 'C', 'D'}) {
                const int back = 1 + static_cast<int>(random() % (random() % 2 == 0 ? 4 : n));
                const std::string source = random() % 40 == 0             ? "$true"
                                           : n > 20 && random() % 30 == 0 ? "from"
                                                                          : fmt::format("n{}", n - back);
                blif += fmt::format(" {}DATA{}={}", random() % 4 == 0 ? "!" : "", port, source);
            }
            blif += fmt::format(" COMBOUT=n{}\n.param LUT_MASK {:#x}\n", n, MASKS[random() % std::size(MASKS)]);
            if (n > 64 || random() % 8 == 0)
                blif += fmt::format(".outputs n{}\n", n);
        }
        blif += ".end\n.model child\n.inputs i j k\n.outputs o\n.names i j t\n11 1\n.names t j v\n01 1\n10 1\n"
                ".names v k o\n10 1\n01 1\n.end\n";
        TEST_FIT fit(blif);
        fit.tcl("set_assignment PREFIT_RESYNTHESIS on; set_assignment -to u PARTITION default");
        ASSERT_TRUE(fit.run_to(FIT_STAGE::PLAN));
        const int depth = watm_logic_depth(fit.top());
        RESYN_FIT::resynthesize();
        EXPECT_LT(watm_logic_depth(fit.top()), depth);
        ASSERT_TRUE(fit.keeps_function()) << blif;
    }
}

// The delay settings are read once, so these need a process of their own.
template <class CHECK>
void in_fresh_process(CHECK check)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string text = check();
            std::cerr << text;
            std::_Exit(text.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(RESYNTHESIS, PhysicalDelaysBeginAtTheDistanceThreshold)
{
    in_fresh_process([] {
        cfg_set_on("watm_resyn_physical");
        cfg_set_on("fdrgn_ic_delays_verbose");
        cfg_set_int_value("wtim_phys_delay_distance_threshold", 5);
        RESYN_FIT fit;
        fit.atom("r0")->set_eplace_location({3, 4});
        fit.atom("r1")->set_eplace_location({2, 4});
        fit.atom("x1")->set_eplace_location({5, 6});
        const std::string text = fit.resynthesize(true);
        const bool ok = testing::Value(text, ContainsRegex("Using non-physical delay 250. Src Q/r0 dst DATAA/x1")) &&
                        testing::Value(text, ContainsRegex("Using physical delay [0-9]+. Src Q/r1 dst DATAB/x1 "
                                                           "\\(2,4\\) -> \\(5,6\\)")) &&
                        fit.atom("r0")->get_eplace_location().x == -1 && fit.keeps_function();
        return ok ? "" : text;
    });
}

TEST(RESYNTHESIS, ZeroDelaysAreNotCounted)
{
    in_fresh_process([] {
        cfg_set_on("watm_use_ic_delay_zero");
        const std::string text = RESYN_FIT().resynthesize();
        return testing::Value(text, HasSubstr("Set 0 IC delays. 0 physical, 0 non-physical")) ? "" : text;
    });
}

TEST(RESYNTHESIS, TheHostPlacesOnTrialForPhysicalMode)
{
    const CFG_OVERRIDE physical("watm_resyn_physical", "on");
    RESYN_FIT fit;
    const MSG_DEBUG_CAPTURE debug("FDRGN");
    ASSERT_TRUE(fit.run_to(FIT_STAGE::PLACE));
    EXPECT_THAT(debug.text(), ContainsRegex("IC delays. [1-9][0-9]* physical"));
    EXPECT_LE(watm_logic_depth(fit.top()), 3);
    EXPECT_THAT(fit.faults(), IsEmpty());
    EXPECT_TRUE(fit.keeps_function());
}

} // namespace
