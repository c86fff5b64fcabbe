// What may be done to the netlist before early retiming.
#include "fitter/fdrgn/retiming/fdrgn_dup_reg_for_retiming.h"
#include "fitter/fdrgn/retiming/fdrgn_early_retiming.h"
#include "fitter/fdrgn/retiming/fdrgn_retimer.h"
#include "platform/core/debug_channel.h"
#include "platform/netlist/register_marks.h"
#include "platform/project/checker/check_design.h"
#include "tests/fitter/fdrgn/retiming/retiming_fixture.h"

using testing::HasSubstr;

namespace {

/// Register r feeds two ports of a partition, a LUT before a clear, a register of another clock and one of its own.
const std::string MIXED_FANOUT = ".model top\n.inputs clk other a\n.outputs w x y z\n" + latch("a", "r") +
                                 ".subckt child clk=other i=r j=r o=w\n.cname u\n"
                                 ".names r clear\n0 1\n.subckt dff D=a CLK=clk CLRN=clear Q=x\n"
                                 ".latch r y re other 0\n" +
                                 latch("r", "z") +
                                 ".end\n.model child\n.inputs clk i j\n.outputs o\n.names i j n\n11 1\n" +
                                 latch("n", "o") + ".end\n";

TEST(RegisterDuplication, GivesEachKindOfDestinationItsOwnRegister)
{
    using SETTINGS = FDRGN_DUP_REG_SETTINGS;
    const std::pair<void (*)(SETTINGS&), const char*> cases[] = {
        {[](SETTINGS& settings) { settings.verbose = settings.extra_verbose = true; },
         "total dups: 4; max per reg: 4."},
        {[](SETTINGS& settings) { settings.per_boundary_port = false; }, "total dups: 3;"},
        {[](SETTINGS& settings) { settings.max_for_partitions = 0; }, "total dups: 2;"},
        {[](SETTINGS& settings) { settings.max_per_register = 1; }, "r: Hit per-atom limit of 1"},
        {[](SETTINGS&) { set_retimer_locked(TEST_FIT::atom("r")); }, "total dups: 0;"},
    };
    for (const auto& [prepare, line] : cases) {
        const auto restore = restore_at_end(SETTINGS::get());
        TEST_FIT fit(MIXED_FANOUT);
        fit.tcl("set_assignment -to u PARTITION default");
        fit.begin();
        prepare(SETTINGS::get());
        const MSG_DEBUG_CAPTURE debug("FDRGN");
        FDRGN_RETIMER::dup_regs_for_retiming(fit.env());
        EXPECT_THAT(debug.text(), HasSubstr(line));
        EXPECT_TRUE(fit.keeps_function()) << line;
        if (SETTINGS::get().verbose) {
            EXPECT_EQ(fit.atom("r")->get_single_oterm()->get_only_fanout_or_die()->get_my_node(), fit.atom("z"));
        }
    }
}

TEST(RegisterDuplication, FindsAClearAtTheEndOfAVeryLongChain)
{
    constexpr int LENGTH = 30'000;
    std::string blif = ".inputs clk a\n.outputs x y\n" + latch("a", "n0") + latch("n0", "y");
    for (int index = 0; index < LENGTH; ++index)
        blif += fmt::format(".names n{} n{}\n0 1\n", index, index + 1);
    TEST_FIT fit(blif + fmt::format(".subckt dff D=a CLK=clk CLRN=n{} Q=x\n", LENGTH), {.width = 6, .height = 4});
    fit.begin();
    const MSG_DEBUG_CAPTURE debug("FDRGN");
    FDRGN_RETIMER::dup_regs_for_retiming(fit.env());
    EXPECT_THAT(debug.text(), HasSubstr("Num dup registers for aclears:     1"));
}

TEST(CeAclrRemoval, TakesTheInputsAndTheLogicThatServedOnlyThem)
{
    for (const bool delete_iterms : {false, true}) {
        FDRGN_EARLY_RETIMING_SETTINGS& settings = FDRGN_EARLY_RETIMING_SETTINGS::get();
        const auto restore = restore_at_end(settings);
        settings.remove_ce_aclr = settings.delete_dangling_luts = settings.dump_netlists = true;
        settings.delete_ce_aclr_iterms = delete_iterms;
        // The second register is inside a partition, which the removal reaches too.
        TEST_FIT fit(".model top\n.inputs clk a b\n.outputs y z\n.names a b kept\n11 1\n.names kept deep\n0 1\n"
                     ".names deep enable\n0 1\n.names deep clear\n1 1\n"
                     ".subckt dff D=kept CLK=clk ENA=enable CLRN=clear Q=y\n"
                     ".subckt child clk=clk d=kept e=a o=z\n.cname u\n.end\n"
                     ".model child\n.inputs clk d e\n.outputs o\n.subckt dff D=d CLK=clk ENA=e Q=o\n.end\n");
        fit.tcl("set_assignment -to u PARTITION default");
        fit.begin();
        const std::array gone{fit.atom("deep"), fit.atom("enable"), fit.atom("clear")};
        CDB_ATOM_NODE* reg = fit.atom("y");
        const size_t inputs = reg->iterms().size();
        const CDB_ATOM_ITERM* enable = reg->get_input_term_by_type(INPUT_PORT::ENA);

        const MSG_DEBUG_CAPTURE debug("FDRGN");
        EXPECT_TRUE(FDRGN_RETIMER::run_prefit_early_retiming_flow(fit.env()));
        EXPECT_THAT(debug.text(), HasSubstr("Info: Removed 2 CE iterms and 1 ACLR iterms"));
        EXPECT_TRUE(std::ranges::none_of(gone, &CDB_ATOM_NODE::is_live));
        EXPECT_TRUE(fit.atom("kept")->is_live());
        EXPECT_TRUE(std::filesystem::exists("early_rtm_post_retime"));
        EXPECT_FALSE(enable->is_connected());
        EXPECT_EQ(reg->get_input_term_by_type(INPUT_PORT::ENA) == enable, !delete_iterms);
        EXPECT_EQ(reg->iterms().size(), delete_iterms ? inputs - 2 : inputs);
        ASSERT_TRUE(fit.atom("u|o")->is_ff());
        EXPECT_FALSE(fit.atom("u|o")->get_source_of(INPUT_PORT::ENA));
        // Nothing is planned yet: the netlist is judged as the source's.
        EXPECT_THAT(check_design(TEST_FIT::chip(), SNAPSHOT::SYNTHESIZED), testing::IsEmpty()) << delete_iterms;
    }
}

} // namespace
