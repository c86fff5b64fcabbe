#include "fitter/fdrgn/periphery/fdrgn_clock_cleanup.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/placement/place_db.h"
#include "platform/placement/port_map.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "tests/support/design_queries.h"
#include "tests/support/test_fit.h"

#include <gmock/gmock.h>

using testing::IsEmpty;

namespace {

/// A register on either side of a periphery block, whose line `more` may follow.
std::string transfer_design(std::string_view more = {})
{
    return R"(.model top
.inputs clk a b
.outputs y
.names a b n
11 1
.latch n to_block re clk 0
.latch q from_block re clk 0
.names from_block a y
10 1
.subckt periphery CLK=clk D[0]=to_block Q[0]=q
.cname block
)" + std::string(more) +
           "\n.end\n";
}

XY tile_of(std::string_view name)
{
    return ::tile_of(TEST_FIT::atom(name));
}

size_t count_bare_leaves(const CDB_ATOM_OTERM* driver)
{
    const CDB_RE_ROUTING& routing = TEST_FIT::chip().get_routing();
    return std::ranges::count_if(routing.leaves(routing.find(driver)),
                                 [&](RECORD_ID leaf) { return !routing.is_sink(leaf); });
}

/// Hangs two more elements on the first wire of a net that has them to spare.
void add_stub(const CDB_ATOM_OTERM* driver)
{
    CDB_RE_ROUTING& routing = TEST_FIT::chip().get_routing();
    RECORD_ID end = routing.get_first_child(routing.find(driver));
    for (int length = 0; length < 2; ++length) {
        const auto fanouts = routing.get_dygr_route_info().fanout_gids(routing.get_gid(end));
        const auto spare = std::ranges::find_if(fanouts, [&](GID gid) { return !routing.is_used(gid); });
        ASSERT_NE(spare, fanouts.end());
        end = CDB_RE_ROUTING_MODIFIER(routing, "test").append_child(end, *spare);
    }
}

} // namespace

TEST(PeripheryTransfers, RegistersAreFixedNextToTheirBlock)
{
    TEST_FIT fit(transfer_design());
    ASSERT_TRUE(fit.run_to(FIT_STAGE::PLAN));
    EXPECT_TRUE(fit.messages.contains("Placed (but not routed) 2 of 2 core register(s)"));
    const GID to_site = fit.atom("to_block")->get_location_index();
    const GID from_site = fit.atom("from_block")->get_location_index();

    ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
    EXPECT_EQ(fit.atom("to_block")->get_location_index(), to_site);
    EXPECT_EQ(fit.atom("from_block")->get_location_index(), from_site);
    EXPECT_LE(manhattan_distance(tile_of("to_block"), tile_of("block")), 2);
    EXPECT_LE(manhattan_distance(tile_of("from_block"), tile_of("block")), 2);
    EXPECT_THAT(fit.faults(), IsEmpty());
}

TEST(PeripheryTransfers, WithoutABlockNoneIsPlaced)
{
    TEST_FIT fit(".model top\n.inputs clk a\n.outputs y\n.latch a y re clk 0\n.end\n");
    ASSERT_TRUE(fit.run_to(FIT_STAGE::PLAN));
    EXPECT_TRUE(fit.messages.contains("No core registers were placed or routed"));
    EXPECT_FALSE(fit.messages.contains("Placed (but not routed)"));
}

TEST(PeripheryTransfers, AUibRegisterEndsInTheFabricRegisterBeforeItsPort)
{
    TEST_FIT fit(transfer_design(".param IS_UIB_ESRAM 1"));
    ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
    const CDB_ATOM_ITERM* port = fit.atom("block")->get_input_term_by_type(INPUT_PORT::D);
    const GID before_port =
        fit.chip().get_device().get_route_info().fanin_gids(U2B2_PORT_MAP_DB::get_pin(port)).front();
    EXPECT_EQ(port->get_source()->get_my_node()->get_location_index(), before_port);
    EXPECT_THAT(fit.faults(), IsEmpty());
    EXPECT_TRUE(fit.keeps_function());
}

TEST(PortTranslation, ANamedPortGetsItsPinOnlyByTranslation)
{
    TEST_FIT fit(transfer_design(".attr PORT_NAME:D[0] datain[17]"), {.family = FAMILY::VH_50});
    const CFG_OVERRIDE by_hand("fdrgn_perform_port_translation", "off");
    ASSERT_TRUE(fit.run_to(FIT_STAGE::PLACE));
    const CDB_ATOM_ITERM* port = fit.atom("block")->get_input_term_by_type(INPUT_PORT::D);
    EXPECT_EQ(U2B2_PORT_MAP_DB::get_pin(port), GID::NONE);

    fit.tcl("load_package eco_fitter; port_translation; port_translation");
    ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
    const CDB_RE_ROUTING& routing = fit.chip().get_routing();
    const GID pin = routing.get_gid(routing.get_parent(routing.find(port)));
    EXPECT_EQ(routing.get_dygr_route_info().decode_block_port(pin)->name, "datain[17]");
    EXPECT_THAT(fit.faults(), IsEmpty());
}

TEST(PortTranslation, EachFamilyThatHasNamesTranslatesThemDuringTheFit)
{
    for (const FAMILY family : {FAMILY::QZ, FAMILY::VH_50, FAMILY::VH_15, FAMILY::KR}) {
        SCOPED_TRACE(enum_number(family));
        TEST_FIT fit(transfer_design(".attr PORT_NAME:D[0] datain[17]\n.attr PORT_NAME:Q[0] dataout[5]"),
                     {.family = family});
        ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
        const CDB_ATOM_NODE* block = fit.atom("block");
        const auto name_of = [&](GID pin) {
            return fit.chip().get_device().get_route_info().decode_block_port(pin)->name;
        };
        EXPECT_EQ(name_of(U2B2_PORT_MAP_DB::get_pin(block->get_input_term_by_type(INPUT_PORT::D))) == "datain[17]" &&
                      name_of(U2B2_PORT_MAP_DB::get_pin(block->get_single_oterm())) == "dataout[5]",
                  family != FAMILY::KR);
        EXPECT_THAT(fit.faults(), IsEmpty());
        EXPECT_TRUE(fit.keeps_function());
    }
}

TEST(PortTranslation, AnUnknownNameFailsTheFitUnlessTheAtomIsForTesting)
{
    for (const FAMILY family : {FAMILY::QZ, FAMILY::VH_15}) {
        for (const std::string test_mark : {"", "\n.attr TE_TEST_ATOM 1"}) {
            TEST_FIT fit(transfer_design(".attr PORT_NAME:D[0] nosuch" + test_mark), {.family = family});
            EXPECT_EQ(fit.run_to(FIT_STAGE::FINALIZE) && fit.faults().empty(), !test_mark.empty())
                << enum_number(family);
            EXPECT_EQ(fit.messages.contains("The block of block has no port nosuch"), test_mark.empty());
        }
    }
}

TEST(ClockCleanup, OnlyALowPowerClockLosesItsStubs)
{
    TEST_FIT fit(
        ".model top\n.inputs clk a\n.outputs y\n.subckt clock_buffer INCLK=clk OUTCLK=quiet\n.param CLOCK_TYPE 7\n"
        ".latch a y re quiet 0\n.end\n",
        {.family = FAMILY::VH_50});
    ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
    const CDB_ATOM_OTERM* clock = fit.atom("quiet")->get_single_oterm();
    const CDB_ATOM_OTERM* data = fit.atom("a~input")->get_single_oterm();
    add_stub(data);
    const std::string with_data_stub = fit.checksum();
    add_stub(clock);
    ASSERT_EQ(count_bare_leaves(clock), 1);

    fdrgn_cleanup_dangling_clock_routing(fit.env());
    EXPECT_EQ(fit.checksum(), with_data_stub);
    EXPECT_THAT(fit.faults(), IsEmpty());
}
