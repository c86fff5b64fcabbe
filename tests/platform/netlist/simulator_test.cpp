#include "tests/support/simulator.h"
#include "tests/support/test_netlist.h"

#include <fmt/format.h>

namespace {

TEST(Simulator, ACarryChainAdds)
{
    std::string blif = ".names c0\n";
    for (int bit = 0; bit < 3; ++bit)
        blif += fmt::format(".inputs a[{0}] b[{0}]\n.subckt lcell DATAA=a[{0}] DATAB=b[{0}] CIN=c{0} SUMOUT=s[{0}] "
                            "COUT=c{1}\n.param LUT_MASK 0x3333333355555555\n",
                            bit, bit + 1);
    SIMULATOR adder(TEST_NETLIST(blif + ".conn c3 s[3]").top());
    for (unsigned operands = 0; operands < 64; ++operands) {
        adder.set_bus("a", 3, operands % 8);
        adder.set_bus("b", 3, operands / 8);
        EXPECT_EQ(adder.get_bus("s", 4), operands % 8 + operands / 8);
    }
}

TEST(Simulator, CellsMatchTheirPlainDescriptions)
{
    const std::pair<const char*, const char*> cases[] = {
        {".subckt dff D=a CLK=clk ENA=b SCLR=c Q=y", ".latch n y re clk\n.names a b c y n\n110- 1\n-001 1"},
        {".subckt dff D=a CLK=clk ENA=b Q=y\n.param BYPASS 1", ".latch y s re clk\n.names a b s y\n11- 1\n-01 1"},
        {".subckt dff D=a CLK=clk CLRN=b Q=y", ".names a b n\n11 1\n.latch n s re clk\n.names s b y\n11 1"},
        {".subckt clock_gate INCLK=clk ENA=b OUTCLK=g\n.latch a y re g", ".subckt dff D=a CLK=clk ENA=b Q=y"},
        {".subckt lcell DATAC=a DATAF=b DATAH=c COMBOUT=y\n.param LUT_MASK 0x0F0F0F0F0F0F0F0F",
         ".names a b c y\n1-1 1\n-10 1"},
        {".subckt logic_module E=a F=b COMBOUT=y\n.param LUT_MASK 0xFFFF00000000FFFF", ".names a b y\n11 1\n00 1"},
    };
    const std::string ports = ".inputs clk a b c\n.outputs y\n";
    for (const auto& [cell, plain] : cases)
        EXPECT_TRUE(same_behaviour(TEST_NETLIST(ports + cell).top(), TEST_NETLIST(ports + plain).top())) << cell;
}

TEST(Simulator, MemoriesStartWithTheirContentsAndTakeWrites)
{
    const std::string pins = " CLK=clk WE=we PORTADATAIN=d RADDR[2]=a WADDR[2]=a DATAOUT=";
    SIMULATOR memories(TEST_NETLIST(".inputs clk we d a\n.subckt lutram" + pins + "at_once\n.param CONTENTS 10\n" +
                                    ".subckt ram" + pins + "clocked\n.param CONTENTS 10")
                           .top());
    const auto read = [&memories] { return std::pair(memories.get("at_once"), memories.get("clocked")); };
    EXPECT_EQ(read(), std::pair(false, false));
    memories.set("a", true);
    EXPECT_EQ(read(), std::pair(true, false));
    memories.set("we", true);
    memories.tick();
    EXPECT_EQ(read(), std::pair(false, true)) << "a block reads the old word while it writes";
    memories.tick();
    EXPECT_EQ(read(), std::pair(false, false));
}

TEST(Simulator, TellsDifferentDesignsApart)
{
    const std::string ports = ".inputs c1 c2 a\n.outputs y z\n.latch a z re c2\n";
    const TEST_NETLIST design(ports + ".latch a y re c1");
    for (const char* other :
         {".latch a y re c2", ".latch a y fe c1", ".latch a y re c1 1", ".conn a y", ".latch a y re c1\n.inputs more"})
        EXPECT_FALSE(same_behaviour(design.top(), TEST_NETLIST(ports + other).top())) << other;

    const TEST_NETLIST circuit(random_blif({}));
    const SIMULATOR before(circuit.top());
    EXPECT_TRUE(same_behaviour(before, circuit.top()));
    circuit.iterm("n39", INPUT_PORT::DATAA)->set_invert(true);
    EXPECT_FALSE(same_behaviour(before, circuit.top()));
}

} // namespace
