#include "fitter/fdrgn/stages/fdrgn_main.h"
#include "platform/core/debug_channel.h"
#include "platform/netlist/cdb_atom_blackbox.h"
#include "tests/support/test_fit.h"
#include "tests/support/test_netlist.h"

#include <gmock/gmock.h>

using testing::IsEmpty;

namespace {

TEST(PostPlan, OnlyCellsWithOneDanglingSideBecomeVirtualIo)
{
    TEST_FIT fit(R"(.model top
.inputs a
.outputs y z
.names a sink
1 1
.names source
1
.names source y
0 1
.names a z
0 1
.subckt lcell DATAA=a COUT=carry
.subckt lcell CIN=carry SUMOUT=sum
.end
)");
    fit.tcl("foreach cell {sink source z sum} {set_assignment -to $cell LCELL_AS_VIO on}");
    const MSG_DEBUG_CAPTURE debug("FDRGN");
    ASSERT_TRUE(fit.run_to(FIT_STAGE::PLAN));

    for (const auto& [name, flags] :
         {std::pair("sink", 8U), std::pair("source", 4U), std::pair("z", 0U), std::pair("sum", 0U)}) {
        EXPECT_EQ(fit.atom(name)->test_bit(ATOM_BIT::VIRTUAL_IO), flags != 0) << name;
        EXPECT_EQ(fit.atom(name)->get_instance_name()->get_flags() & 12U, flags) << name;
    }
    EXPECT_TRUE(debug.contains("Modified 2 LCELL(s) to have VIO flag"));
    EXPECT_TRUE(debug.contains("LCELL z must have only one dangling side."));
    EXPECT_TRUE(debug.contains("Assignment LCELL_AS_VIO ignored for node sum"));
}

TEST(Preparation, GroundsOpenPartitionInputsAndKeepsTiedOnes)
{
    TEST_FIT fit(R"(.model top
.inputs a
.outputs y
.subckt child high=a open=a x=a y=y
.cname u
.end
.model child
.inputs high open x
.outputs y
.names high open x y
101 1
.end
)");
    fit.tcl("set_assignment -to u PARTITION default");
    fit.begin();
    const CDB_ATOM_BLACKBOX* box =
        QHD_DESIGN::current().find_partition("u")->get_netlist()->get_parent_blackbox()->as_box();
    box->find_input("high")->set_vcc();
    box->find_input("open")->disconnect_from_source();

    ASSERT_TRUE(fdrgn_process_design_without_device());
    EXPECT_TRUE(box->find_input("high")->is_vcc());
    EXPECT_TRUE(box->find_input("open")->is_gnd());
    EXPECT_TRUE(box->find_input("x")->get_source());
}

TEST(Preparation, ARomLosesItsDataRegisterAndAWritableLutramKeepsIt)
{
    TEST_FIT fit(R"(.model top
.inputs clk a d we
.outputs rom_q ram_q
.subckt dff D=d CLK=clk Q=rom_d
.param PHYS_IMPL 401
.subckt dff D=a CLK=clk Q=ram_d
.param PHYS_IMPL 401
.subckt lutram RADDR[0]=a WADDR[0]=a PORTADATAIN=rom_d CLK=clk WE=$false DATAOUT=rom_q
.cname rom_FITTER_CREATED_MLAB_CELL
.param CONTENTS 0x2
.subckt lutram RADDR[0]=a WADDR[0]=d PORTADATAIN=ram_d CLK=clk WE=we DATAOUT=ram_q
.cname ram_FITTER_CREATED_MLAB_CELL
.end
)");
    fit.tcl("set_assignment PREFIT_RESYNTHESIS on");
    fit.begin();
    const CDB_ATOM_NODE* rom_register = fit.atom("rom_d");
    ASSERT_TRUE(fit.run_to(FIT_STAGE::PLACE));

    EXPECT_FALSE(rom_register->is_live());
    EXPECT_TRUE(fit.atom("ram_FITTER_CREATED_MLAB_CELL")->get_source_of(INPUT_PORT::PORTADATAIN));
    EXPECT_THAT(fit.faults(), IsEmpty());
    EXPECT_TRUE(fit.keeps_function());
}

TEST(Preparation, AFamilyWithoutFabricRegistersPutsThemIntoLogicElements)
{
    TEST_FIT fit(".model top\n.inputs clk a\n.outputs y\n.subckt dff D=a CLK=clk Q=y\n.param PHYS_IMPL 401\n.end\n",
                 {.family = FAMILY::VH_50});
    ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
    EXPECT_THAT(fit.faults(), IsEmpty());
    EXPECT_TRUE(fit.keeps_function());
}

TEST(PlaceStage, RefusesARawIopllUnlessAllowed)
{
    for (const bool allowed : {false, true}) {
        TEST_FIT fit(R"(.model top
.inputs clk d
.outputs q
.subckt pll INCLK=clk PERMIT_CAL=$true OUTCLK=fast
.cname pll0
.latch d q re fast 0
.end
)",
                     {.family = FAMILY::VH_50});
        fit.tcl("set_assignment CHECK_RAW_IOPLL on");
        const CFG_OVERRIDE allow("allow_raw_iopll_wysiwyg", allowed ? "on" : "off");
        EXPECT_EQ(fit.run_to(FIT_STAGE::PLACE), allowed);
        EXPECT_EQ(fit.atom("q")->is_placed(), allowed);
        EXPECT_EQ(
            fit.messages.contains("Illegal IOPLL WYSIWYG found: pll0. No raw user-instantiated IOPLL WYSIWYGs are "
                                  "allowed for the current part."),
            !allowed);
    }
}

// Only a register without an enable or a clear fits in the fabric; the others reach the carry input from their logic
// element.
TEST(FitterUtilities, PutTheRegistersBeforeCarryInputsIntoTheFabric)
{
    const std::string blif = ".inputs clk a b e\n.outputs y0 y1 y2\n.latch a plain re clk 0\n"
                             ".subckt dff D=b CLK=clk ENA=e Q=enabled\n"
                             ".subckt dff D=a CLK=clk Q=marked\n.param PHYS_IMPL 401\n"
                             ".subckt lcell DATAA=b CIN=plain SUMOUT=y0\n.subckt lcell DATAA=a CIN=enabled SUMOUT=y1\n"
                             ".subckt lcell DATAA=e CIN=marked SUMOUT=y2\n";
    for (const FAMILY family : {FAMILY::KR, FAMILY::VH_15}) {
        TEST_FIT fit(blif, {.family = family});
        const MSG_DEBUG_CAPTURE debug("FDRGN");
        fit.begin();
        const bool is_fabric_family = family == FAMILY::KR;
        EXPECT_EQ(debug.contains("Forced 1 carry chain registers to HIPI mode"), is_fabric_family);
        EXPECT_EQ(fit.atom("plain")->get_mode(), is_fabric_family ? ATOM_MODE::DEV_PHYS_IMPL_HIPI : ATOM_MODE::ALE_FF);
        EXPECT_EQ(fit.atom("enabled")->get_mode(), ATOM_MODE::ALE_FF);
        ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
        EXPECT_THAT(fit.faults(), IsEmpty());
        EXPECT_TRUE(fit.keeps_function());
    }
}

} // namespace
