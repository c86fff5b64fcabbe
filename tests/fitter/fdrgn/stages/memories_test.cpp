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

TEST(RamBlocks, PlanningStopsWhereMemoriesThatStayBlocksHaveNoRoom)
{
    // Two memories in instance u that cannot share a block. The first is too deep for a LUTRAM.
    const auto design = [](int second_width) {
        return fmt::format(
            ".model top\n.inputs clk a b w\n.outputs q0 q1\n.subckt mems clk=clk a=a b=b w=w q0=q0 q1=q1\n.cname u\n"
            ".end\n.model mems\n.inputs clk a b w\n.outputs q0 q1\n"
            ".subckt ram RADDR[0]=a WADDR[0]=b PORTADATAIN=a CLK=clk DATAOUT=q0\n.param RAM_ADDRESS_WIDTH 6\n"
            ".subckt ram RADDR[0]=b WADDR[0]=a PORTADATAIN=b CLK=clk WE=w DATAOUT=q1\n.param RAM_ADDRESS_WIDTH {}\n"
            ".end\n",
            second_width);
    };
    const struct {
        int second_width;
        bool in_region;
        const char* shortage;
    } cases[] = {
        {6, false, ""},
        {6, true, "Region u has room for 1 RAM block, but its memory slices need 2"},
        // A memory that the region holds cannot become a LUTRAM, however shallow it is.
        {2, true, "Region u has room for 1 RAM block, but its memory slices need 2"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(fmt::format("width {}{}", test.second_width, test.in_region ? " in a region" : ""));
        TEST_FIT fit(design(test.second_width));
        fit.begin();
        if (test.in_region) {
            const DYGR_PLACE_INFO& places = fit.chip().get_device().get_place_info();
            const XY block = places.get_block(places.get_locations(DEVICE_ELEMENT::RAM_BLOCK).front())->get_xy();
            fit.tcl(fmt::format("set_assignment -to u REGION {{X{0} Y{1} X{0} Y{1}}}", block.x, block.y));
        }
        if (*test.shortage) {
            EXPECT_FALSE(fit.run_to(FIT_STAGE::PLAN));
            EXPECT_TRUE(fit.messages.contains(test.shortage)) << fit.messages.text();
            continue;
        }
        ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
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
