#include "platform/core/debug_channel.h"
#include "platform/device/dev_device.h"
#include "platform/fitter/fmain_env.h"
#include "platform/fitter/packing/sector_clock_gates.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"
#include "tests/support/test_fit.h"

#include <gmock/gmock.h>

using testing::IsEmpty;

namespace {

const DEV_PARAMETERS l_three_sectors{.width = 36, .height = 10};

// `west` and `east` stand in the outer sectors; `edge` is packed with its pin.
constexpr const char* GATED = ".inputs clk on a b\n.outputs z\n.subckt clock_gate INCLK=clk ENA=on OUTCLK=g\n"
                              ".latch a edge re g 0\n.latch b west re g 0\n.subckt dff D=west !CLK=g Q=east\n"
                              ".names edge east z\n10 1\n";

void locate_registers(const TEST_FIT& fit)
{
    fit.tcl("set_assignment -to west LOCATION X1_Y2; set_assignment -to east LOCATION X34_Y2;"
            "set_assignment -to a LOCATION X35_Y4");
}

CDB_ATOM_NODE* gate_of(std::string_view reg)
{
    return TEST_FIT::atom(reg)->get_source_of(INPUT_PORT::CLK)->get_my_node();
}

BBOX sector_of(const CDB_ATOM_NODE* atom)
{
    const DEV_DEVICE& device = TEST_FIT::chip().get_device();
    const XY tile = device.get_xy(atom->get_location_index()).value();
    return *std::ranges::find_if(device.get_clock_regions(), [tile](const BBOX& box) { return box.contains(tile); });
}

std::vector<CDB_ATOM_NODE*> gates()
{
    std::vector<CDB_ATOM_NODE*> atoms = TEST_FIT::top().nodes();
    std::erase_if(atoms, [](const CDB_ATOM_NODE* atom) { return !atom->is(ATOM_TYPE::CLOCK_GATE); });
    return atoms;
}

TEST(CLOCK_GATES, EachRegisterHangsOnTheGateOfItsSector)
{
    TEST_FIT fit(GATED, l_three_sectors);
    locate_registers(fit);
    ASSERT_TRUE(fit.run_to(FIT_STAGE::PLACE));
    EXPECT_EQ(gates().size(), 3);
    for (const char* reg : {"west", "east"}) {
        EXPECT_EQ(sector_of(gate_of(reg)), sector_of(fit.atom(reg))) << reg;
        EXPECT_TRUE(fit.atom(reg)->get_input_term_by_type(INPUT_PORT::CLK)->is_global());
    }
    EXPECT_EQ(gate_of("edge"), fit.atom("g"));

    const std::string before = fit.checksum();
    fmain_split_gated_clocks(fit.env());
    EXPECT_EQ(fit.checksum(), before);

    ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
    for (const CDB_ATOM_NODE* gate : gates())
        EXPECT_TRUE(gate->has_fanout());
    EXPECT_THAT(fit.faults(), IsEmpty());
    EXPECT_TRUE(fit.keeps_function());
}

TEST(CLOCK_GATES, AGroupNeverJoinsGatesOfOtherClocksOrEnables)
{
    // Each register lies apart from its gate, in a sector that a gate of the other clock serves.
    constexpr const char* TWO_CLOCKS = ".inputs c1 c2 e1 d1 d2\n.outputs q1 q2 q3\n"
                                       ".subckt clock_gate INCLK=c1 ENA=e1 OUTCLK=g1\n"
                                       ".subckt clock_gate INCLK=c2 ENA=e1 OUTCLK=g2\n"
                                       ".subckt clock_gate INCLK=c1 ENA=$true OUTCLK=g3\n"
                                       ".latch d1 q1 re g1 0\n.latch d2 q2 re g2 0\n.latch d1 q3 re g3 0\n";
    TEST_FIT fit(TWO_CLOCKS, l_three_sectors);
    fit.tcl("set_assignment -to q1 LOCATION X34_Y2; set_assignment -to q2 LOCATION X1_Y2;"
            "set_assignment -to q3 LOCATION X16_Y2");
    fit.begin();
    const auto gating_of = [](std::string_view reg) {
        const CDB_ATOM_NODE* gate = gate_of(reg);
        return std::pair(gate->get_input_term_by_type(INPUT_PORT::CLK)->get_signal(),
                         gate->get_input_term_by_type(INPUT_PORT::ENA)->get_signal());
    };
    std::map<std::string, std::pair<CDB_SIGNAL, CDB_SIGNAL>> gating;
    for (const char* reg : {"q1", "q2", "q3"}) {
        gating[reg] = gating_of(reg);
        gate_of(reg)->set_metadata(SECTOR_GATE_GROUP_KEY, "7");
    }
    ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
    EXPECT_GT(gates().size(), 3);
    for (const auto& [reg, signals] : gating)
        EXPECT_EQ(gating_of(reg), signals) << reg;
    EXPECT_THAT(fit.faults(), IsEmpty());
    EXPECT_TRUE(fit.keeps_function());
}

// The packer numbers only alike gates alike, so the rewirer's own look at the gates of a group is its second guard: a
// gate of another enable that a netlist edit left with the group's number is handed no sink, though it stands in the
// sink's sector before an alike one.
TEST(CLOCK_GATES, TheRewirerHandsNoSinkToAGateOfAnotherEnable)
{
    TEST_FIT fit(GATED, l_three_sectors);
    locate_registers(fit);
    ASSERT_TRUE(fit.run_to(FIT_STAGE::PLACE));
    CDB_ATOM_NODE* west_gate = gate_of("west");
    CDB_ATOM_NODE* east_gate = gate_of("east");
    ASSERT_NE(west_gate, east_gate);
    ASSERT_EQ(east_gate->get_metadata(SECTOR_GATE_GROUP_KEY), west_gate->get_metadata(SECTOR_GATE_GROUP_KEY));
    east_gate->get_input_term_by_type(INPUT_PORT::ENA)->connect_to(fit.atom("a")->get_single_oterm());
    CDB_ATOM_NODE* alike = cdb_duplicate_atom(west_gate);
    alike->set_location_index(east_gate->get_location_index());
    fit.atom("east")->get_input_term_by_type(INPUT_PORT::CLK)->connect_to(west_gate->get_single_oterm());
    ASSERT_TRUE(fit.keeps_function());

    FMAIN_CLKGATE_FANOUT_REWIRER& rewirer = *FMAIN_ENV::get_fmain_clkgate_fanout_rewirer();
    rewirer.set_atom_location(fit.atom("east")->get_id(), 34, 2);
    EXPECT_TRUE(rewirer.work());
    EXPECT_EQ(gate_of("east"), alike);
    EXPECT_TRUE(fit.keeps_function());
}

// In a fit the gates are split before routing. On a routed design the clocks of the sinks that change gates are
// routed again, from their new gates' spine taps.
TEST(CLOCK_GATES, ARoutedClockFollowsItsRegisterToTheGateOfItsNewSector)
{
    TEST_FIT fit(GATED, l_three_sectors);
    locate_registers(fit);
    ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
    CDB_ATOM_NODE* west = fit.atom("west");
    CDB_ATOM_NODE* east = fit.atom("east");
    const CDB_ATOM_NODE* west_gate = gate_of("west");
    const GID west_site = west->get_location_index();
    west->set_location_index(east->get_location_index());
    east->set_location_index(west_site);

    fmain_split_gated_clocks(fit.env());
    EXPECT_NE(gate_of("west"), west_gate);
    for (const CDB_ATOM_NODE* reg : {west, east}) {
        EXPECT_EQ(sector_of(gate_of(reg->get_string_hpath())), sector_of(reg));
        EXPECT_TRUE(route_is_complete(fit.chip().get_routing(), reg->get_input_term_by_type(INPUT_PORT::CLK)))
            << reg->get_string_hpath();
    }
}

TEST(CLOCK_GATES, AFabricRegisterFollowsItsReaderAndARingStays)
{
    TEST_FIT fit(GATED, l_three_sectors);
    locate_registers(fit);
    ASSERT_TRUE(fit.run_to(FIT_STAGE::PLACE));
    CDB_ATOM_NODE* west_gate = gate_of("west");
    const auto add_fabric_register = [&](std::string_view name) {
        CDB_ATOM_NODE* reg = fit.top().create_node(ATOM_TYPE::FF, fit.top().get_namespace().create_instance_name(name));
        reg->set_mode(ATOM_MODE::DEV_PHYS_IMPL_HIPI);
        reg->create_input_term(INPUT_PORT::CLK)->connect_to(west_gate->get_single_oterm());
        return reg;
    };
    CDB_ATOM_NODE* ring = add_fabric_register("ring");
    ring->create_input_term(INPUT_PORT::D)->connect_to(ring->create_output_term(OUTPUT_PORT::Q));
    add_fabric_register("bare");
    fit.atom("east")
        ->create_input_term(INPUT_PORT::D)
        ->connect_to(add_fabric_register("before_east")->create_output_term(OUTPUT_PORT::Q));
    // A group needs no lead, and a gate that has gone since the last run is forgotten.
    for (CDB_ATOM_NODE* gate : gates()) {
        gate->set_metadata(SECTOR_GATE_ROLE_KEY, "");
        if (gate != west_gate && gate != gate_of("east"))
            fit.top().remove_node(gate);
    }

    FMAIN_CLKGATE_FANOUT_REWIRER& rewirer = *FMAIN_ENV::get_fmain_clkgate_fanout_rewirer();
    rewirer.set_atom_location(fit.atom("east")->get_id(), 34, 2);
    const MSG_DEBUG_CAPTURE debug("FDRGN");
    EXPECT_TRUE(rewirer.work());
    EXPECT_EQ(gate_of("before_east"), gate_of("east"));
    for (const char* reg : {"ring", "bare"}) {
        EXPECT_EQ(gate_of(reg), west_gate);
        EXPECT_TRUE(debug.contains(fmt::format("Not rewiring HiPI atom {}", index_of(fit.atom(reg)->get_id()))));
    }
    EXPECT_FALSE(rewirer.work());
}

} // namespace
