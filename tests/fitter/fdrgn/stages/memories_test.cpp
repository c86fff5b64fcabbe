#include "platform/device/dev_device.h"
#include "tests/support/test_fit.h"
#include "tests/support/test_netlist.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

using testing::IsEmpty;

namespace {

constexpr int MEMORIES = 6;

/// Memories of four words that cannot share a block: a ROM, and RAMs with every kind of enable.
std::string small_memories()
{
    constexpr std::array<std::string_view, MEMORIES> CONTROLS{
        "", "WE=w", "!WE=w RE=e", "WE=w !ENA1=e", "WE=w ENA0=e", "WE=$true ENA0=w RE=$true ENA1=e"};
    std::string blif = ".model top\n.inputs clk a b c w e\n.outputs q0 q1 q2 q3 q4 q5\n.latch c d re clk 0\n";
    for (int n = 0; n < MEMORIES; ++n)
        blif += fmt::format(".subckt ram RADDR[0]=a RADDR[1]=b WADDR[0]=b !WADDR[1]=c PORTADATAIN=d CLK=clk {} "
                            "DATAOUT=q{}\n.param RAM_ADDRESS_WIDTH 2\n.param CONTENTS 0x6\n",
                            CONTROLS[n], n);
    return blif + ".end\n";
}

ptrdiff_t count_atoms(ATOM_TYPE type)
{
    return std::ranges::count(TEST_FIT::top().nodes(), type, &CDB_ATOM_NODE::get_type);
}

TEST(LutramConversion, MakesRoomOnlyWhereRamBlocksAreShort)
{
    for (const DEV_PARAMETERS& device :
         {DEV_PARAMETERS{.family = FAMILY::KR, .width = 10, .height = 4},
          DEV_PARAMETERS{.family = FAMILY::VH_50, .width = 10, .height = 4}, DEV_PARAMETERS{.family = FAMILY::KR}}) {
        SCOPED_TRACE(fmt::format("family {}, width {}", enum_number(device.family), device.width));
        TEST_FIT fit(small_memories(), device);
        ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));

        const ptrdiff_t blocks =
            std::ssize(fit.chip().get_device().get_place_info().get_locations(DEVICE_ELEMENT::RAM_BLOCK));
        ASSERT_EQ(blocks < MEMORIES, device.width != 0);
        EXPECT_EQ(count_atoms(ATOM_TYPE::RAM), std::min<ptrdiff_t>(blocks, MEMORIES));
        EXPECT_THAT(fit.faults(), IsEmpty());
        EXPECT_TRUE(fit.keeps_function());
    }
}

TEST(RamPorts, OpenAddressLinesAreGroundedAsDeepAsTheSlice)
{
    TEST_FIT fit(".model top\n.inputs clk a\n.outputs q\n.subckt ram RADDR[1]=a CLK=clk DATAOUT=q\n"
                 ".param RAM_ADDRESS_WIDTH 3\n.param CONTENTS 0x4\n.end\n");
    fit.begin();
    fit.tcl("load_package fdrgn; fdrgn_do_ram_op");

    const auto line = [&](int bit) { return fit.atom("q")->get_input_term_by_type(INPUT_PORT::RAM_READ_ADDRESS, bit); };
    EXPECT_TRUE(line(0)->is_gnd() && line(1)->get_source() && line(2)->is_gnd() && !line(3));
    ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
    EXPECT_TRUE(fit.keeps_function());
}

} // namespace
