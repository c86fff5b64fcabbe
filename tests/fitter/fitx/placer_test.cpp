#include "fitter/fitx/placer/fitx_choosers.h"
#include "platform/netlist/cut_ram_util.h"
#include "platform/placement/place_db.h"
#include "tests/fitter/fitx/bench_fixture.h"
#include "tests/support/test_stop.h"

namespace {

using testing::HasSubstr;

constexpr std::string_view NO_LOCATION =
    "Could not place cluster. No location found that was not occupied or satisfied region constraints";

std::string adder_blif(int bits)
{
    std::string blif = ".model adder\n.inputs a b c0\n";
    for (int bit = 0; bit < bits; ++bit)
        blif += fmt::format(".outputs y{0}\n.subckt lcell DATAA={2} DATAB=b CIN=c{0} SUMOUT=s{0} COUT=c{1}\n"
                            ".cname add{0}\n.param LUT_MASK 0x3333333355555555\n.conn s{0} y{0}\n",
                            bit, bit + 1, bit < 2 ? "a" : fmt::format("y{}", bit - 2));
    return blif + ".end\n";
}

/// Bits q[0].. of one memory, declared from the last to the first.
std::string memory_blif(std::string_view model, int bits, std::string_view parameters = "")
{
    std::string blif = ".model memory\n.inputs clk a we d\n";
    for (int bit = bits - 1; bit >= 0; --bit)
        blif += fmt::format(".outputs q[{0}]\n.subckt {1} RADDR[0]=a WADDR[0]=a WE=we CLK=clk PORTADATAIN=d "
                            "DATAOUT=q[{0}]\n{2}\n",
                            bit, model, parameters);
    return blif;
}

std::string bit_name(int bit)
{
    return fmt::format("q[{}]", bit);
}

TEST(PLACER, KeepsToItsClusterSizesAndRegionsAndMovesNothingTwice)
{
    const TEST_BENCH bench(random_blif({.luts = 200, .registers = 60}), R"(
        foreach n {n0 n1 n2 r0} {set_assignment -to $n REGION {X0 Y0 X9 Y9}}
        foreach n {n3 n4 r1} {set_assignment -to $n REGION {X5 Y5 X20 Y20}}
        set_assignment -to n5 REGION {X1 Y1 X1 Y1; X1 Y12 X1 Y12}
        set_assignment -to n6 LOCATION X3_Y3
        set_assignment -to n7 LOCATION LAB_X99_Y99_N0)");
    bench.tcl("fitx_place_constrained; fitx_place_unplaced_auto");

    for (const CDB_ATOM_NODE* atom : bench.top().nodes()) {
        if (atom->is_port())
            continue;
        const DYGR_PLACE_BLOCK& site = bench.site_of(atom);
        const size_t in_lab = PLACE_DB::get()->get_atoms_in_bcm(site.parent).size();
        EXPECT_EQ(site.implementation, ATOM_MODE::ALE_FF);
        EXPECT_LE(in_lab, 6U);
        EXPECT_TRUE(!atom->test_bit(ATOM_BIT::VIRTUAL_IO) || (in_lab == 1 && site.z == 0)) << atom->get_string_hpath();
    }
    for (const char* name : {"n0", "n1", "n2", "r0"})
        EXPECT_TRUE((BBOX{0, 0, 9, 9}.contains(bench.site_of(name).get_xy()))) << name;
    for (const char* name : {"n3", "n4", "r1"})
        EXPECT_TRUE((BBOX{5, 5, 20, 20}.contains(bench.site_of(name).get_xy()))) << name;
    EXPECT_THAT(bench.site_of("n5").get_xy(), testing::AnyOf(XY{1, 1}, XY{1, 12}));
    EXPECT_EQ(bench.site_of("n6").get_xy(), (XY{3, 3}));

    const std::string placed = bench.checksum();
    bench.tcl("fitx_insert_virtual_ios; fitx_place_unplaced_auto");
    EXPECT_EQ(bench.checksum(), placed);
    bench.expect_sound_finish();
}

TEST(PLACER, CutsAChainAtLabBordersAndLeavesAPlacedOneAlone)
{
    const TEST_BENCH bench(adder_blif(25));
    bench.tcl("fitx_populate_a2c_carry_chains; fitx_place_unplaced_auto");
    for (int bit = 0; bit < 25; ++bit) {
        const DYGR_PLACE_BLOCK& site = bench.site_of(fmt::format("add{}", bit));
        EXPECT_EQ(site.z, bit % 20 * 3) << bit;
        EXPECT_EQ(site.parent, bench.site_of(bit < 20 ? "add0" : "add20").parent) << bit;
    }
    const std::string placed = bench.checksum();
    bench.tcl("fitx_place_unplaced_auto");
    EXPECT_EQ(bench.checksum(), placed);
    bench.expect_sound_finish();
}

TEST(PLACER, LeavesAChainWhereTheHandOrAnAssignmentPutIt)
{
    const TEST_BENCH bench(adder_blif(3), "set_assignment -to add2 LOCATION X5_Y4_N6");
    bench.tcl("fitx_populate_a2c_carry_chains; fitx_place_atom -atom add0 -location X5_Y4_N0");
    bench.tcl("fitx_place_atom -atom add1 -location X5_Y4_N3; fitx_place_constrained; fitx_place_unplaced_auto");
    for (int bit = 0; bit < 3; ++bit) {
        const DYGR_PLACE_BLOCK& site = bench.site_of(fmt::format("add{}", bit));
        EXPECT_EQ(site.get_xy(), (XY{5, 4})) << bit;
        EXPECT_EQ(site.z, bit * 3) << bit;
    }
    bench.expect_sound_finish();
}

TEST(PLACER, MovesNoCellOfAChainThatIsPlacedInPart)
{
    const TEST_BENCH bench(adder_blif(3));
    bench.tcl("fitx_populate_a2c_carry_chains; fitx_place_atom -atom add1 -location X5_Y4_N3");
    const std::string placed = bench.checksum();
    EXPECT_THAT(bench.error_of("fitx_place_unplaced_auto"),
                HasSubstr("add1 has a place, but add0 of its carry chain has none"));
    EXPECT_EQ(bench.checksum(), placed);
    bench.tcl("fitx_place_atom -atom add0 -location X5_Y4_N0; fitx_place_atom -atom add2 -location X5_Y4_N6");
    bench.expect_sound_finish();
}

TEST(PLACER, PlacesAChainLegallyWithoutTheMapping)
{
    TEST_BENCH(adder_blif(9)).expect_sound_finish();
}

TEST(PLACER, SplitsRegistersWhoseControlsExceedALab)
{
    std::string blif = ".model m\n.inputs clk d\n";
    for (int n = 0; n < 8; ++n)
        blif += fmt::format(".inputs e{0}\n.outputs q{0}\n.subckt dff D=d CLK=clk ENA=e{0} Q=q{0}\n", n);
    const TEST_BENCH bench(blif + ".end\n");
    bench.expect_sound_finish();
    EXPECT_EQ(bench.site_of("q0").parent, bench.site_of("q2").parent);
    EXPECT_NE(bench.site_of("q0").parent, bench.site_of("q3").parent);
}

TEST(PLACER, SpreadsLutramsOverTheElementsOfOneLab)
{
    const TEST_BENCH bench(
        memory_blif("lutram", 11) +
        ".outputs z\n.subckt lutram RADDR[0]=d WADDR[0]=a WE=we CLK=clk PORTADATAIN=d DATAOUT=z\n.end\n");
    bench.expect_sound_finish();
    for (int bit = 0; bit < 11; ++bit) {
        const DYGR_PLACE_BLOCK& site = bench.site_of(bit_name(bit));
        EXPECT_EQ(site.implementation, ATOM_MODE::MLAB);
        EXPECT_EQ(site.parent, bench.site_of("q[0]").parent);
        EXPECT_EQ(site.z, bit < 10 ? 6 * bit : 3);
    }
    EXPECT_NE(bench.site_of("z").parent, bench.site_of("q[0]").parent);
}

TEST(PLACER, FillsMemoryBlocksByDepthInNameOrder)
{
    struct CASE {
        int address_width;
        int slices_per_block;
        std::optional<int> data_width;
    };
    for (const CASE& shape : {CASE{6, 40, 40}, CASE{11, 10, 10}, CASE{12, 1, std::nullopt}}) {
        SCOPED_TRACE(shape.address_width);
        const int bits = std::min(shape.slices_per_block + 2, 12);
        const TEST_BENCH bench(
            memory_blif("ram", bits, fmt::format(".param RAM_ADDRESS_WIDTH {}", shape.address_width)) + ".end\n");
        bench.expect_sound_finish();
        for (int bit = 0; bit < bits; ++bit) {
            const int z = bit % shape.slices_per_block;
            EXPECT_EQ(bench.site_of(bit_name(bit)).z, z);
            EXPECT_EQ(bench.site_of(bit_name(bit)).parent, bench.site_of(bit_name(bit - z)).parent);
            for (const CDB_RAM_PORT_ENUM port : {CDB_RAM_PORT_ENUM::A, CDB_RAM_PORT_ENUM::B})
                EXPECT_EQ(CUT_RAM_UTIL::get_data_width_mode(bench.atom(bit_name(bit)), port), shape.data_width);
        }
    }
}

TEST(PLACER, PlacesDspBlocksAndWhatNoPassTakes)
{
    TEST_BENCH(".model m\n.inputs clk en a b\n.outputs p q\n"
               ".subckt clock_gate INCLK=clk ENA=en OUTCLK=gated\n.subckt dff D=a CLK=gated Q=q\n"
               ".subckt dsp_prime AX[0]=a AY[0]=b CLK=clk RESULTA[0]=p\n.end\n")
        .expect_sound_finish();
}

TEST(PLACER, AFailingPassStoresNothing)
{
    struct CASE {
        std::string blif;
        std::string_view script;
        std::string_view error;
    };
    const std::string logic = random_blif({.luts = 20, .registers = 4});
    const std::string memory = memory_blif("ram", 2) + ".end\n";
    const CASE cases[] = {
        {random_blif({.luts = 700}), "", NO_LOCATION},
        {logic, "set_assignment -to n3 REGION {X0 Y0 X0 Y9}", NO_LOCATION},
        {logic, "set_assignment -to n3 REGION {X40000 Y0 X40001 Y9}", "FITX::cluster_nodes cannot converge!"},
        {logic, "fitx_place_atom -atom n3 -dev_element lab -gid 99999999", "names nothing on the device"},
        {memory, "set_assignment -to {q[0]} REGION {0 0 13 3}; set_assignment -to {q[1]} REGION {0 4 13 9}",
         "Could not get region for cluster"},
    };
    for (const CASE& failure : cases) {
        const TEST_BENCH bench(failure.blif);
        bench.tcl(failure.script);
        const std::string before = bench.checksum();
        EXPECT_THAT(bench.error_of("fitx_place_unplaced_auto"), HasSubstr(failure.error));
        EXPECT_EQ(bench.checksum(), before) << failure.error;
    }
}

TEST(PLACER, AFailingPassKeepsWhatTheEarlierOnesPlaced)
{
    const TEST_BENCH bench(memory_blif("ram", 2) + ".outputs y\n.names a n\n0 1\n.latch n y re clk 0\n.end\n",
                           "set_assignment -to {q[0]} REGION {0 0 13 3}; set_assignment -to {q[1]} REGION {0 4 13 9}");
    EXPECT_THAT(bench.error_of("fitx_place_unplaced_auto"), HasSubstr("Could not get region for cluster"));
    EXPECT_TRUE(bench.atom("n")->is_placed());
    EXPECT_FALSE(bench.atom("q[0]")->is_placed() || bench.atom("q[1]")->is_placed());
}

TEST(PLACER, StoppedBetweenItsPassesItTakesBackThoseBefore)
{
    // The first passes place the LABs; the last point comes before the single atoms are placed.
    for (const int nth : {3, 7}) {
        SCOPED_TRACE(nth);
        const TEST_BENCH bench(random_blif({.luts = 200, .registers = 60}));
        const std::string before = bench.checksum();
        {
            const TEST_STOP_AT stop(nth);
            EXPECT_THAT(test_error_of(bench, "fitx_place_unplaced_auto"), HasSubstr(TEST_INTERRUPTED));
            EXPECT_EQ(stop.reached(), nth);
        }
        EXPECT_EQ(bench.checksum(), before);
        bench.expect_sound_finish();
    }
}

TEST(PLACER, TheRingChooserTakesTheFirstBlockNearestToTheCircle)
{
    const DEV_DEVICE device({.width = 10, .height = 10, .tracks = 4});
    const DYGR_PLACE_INFO& places = device.get_place_info();
    const auto at = [&](int x, int y) { return places.get_top_level_gid(XY{x, y}); };
    const FITX_LOCATION_CHOOSER choose = fitx_choose_ring_location({3, 2}, 2);
    EXPECT_EQ(choose({at(3, 2), at(8, 8), at(5, 2), at(1, 2)}, places), at(5, 2));
    EXPECT_EQ(choose({}, places), std::nullopt);
}

TEST(VIRTUAL_IO, KeepsTiesInversionsAndWiresBetweenPorts)
{
    TEST_FIT fit(".model m\n.inputs a unused\n.outputs a low inverse\n.conn a low\n.conn a inverse\n.end\n");
    fit.tcl("load_package fitx; fitx_load_stage -stage plan");
    find_output_port(fit.top(), "low")->create_input_term(INPUT_PORT::D)->set_gnd();
    find_output_port(fit.top(), "inverse")->create_input_term(INPUT_PORT::D)->set_invert(true);
    const SIMULATOR before(fit.top());
    const size_t atoms = fit.top().size();

    fit.tcl("fitx_insert_virtual_ios");
    EXPECT_TRUE(same_behaviour(before, fit.top()));
    EXPECT_EQ(fit.top().size(), atoms + 4);
    EXPECT_TRUE(fit.atom("unused")->test_bit(ATOM_BIT::VIRTUAL_IO));
}

TEST(VIRTUAL_IO, ABidirectionalPortIsReplacedUnlessItsDriverIsShared)
{
    TEST_FIT fit(".model m\n.inputs a\n.outputs io y z\n.conn a io\n.conn a y\n.conn io z\n.end\n");
    fit.tcl("load_package fitx; fitx_load_stage -stage plan");
    CDB_ATOM_NODE* port = find_output_port(fit.top(), "io");
    CDB_ATOM_OTERM* from_port = port->create_output_term(OUTPUT_PORT::PORT_OUT);
    CDB_ATOM_ITERM* reader = find_iterm(fit.top(), "y", INPUT_PORT::DATAA);
    reader->connect_to(from_port);

    const std::string before = fit.checksum();
    EXPECT_THAT([&] { fit.tcl("fitx_insert_virtual_ios"); },
                testing::ThrowsMessage<std::exception>(
                    "Port io cannot become a virtual I/O: what drives it also feeds other logic"));
    EXPECT_EQ(fit.checksum(), before);

    find_iterm(fit.top(), "z", INPUT_PORT::DATAA)->connect_to(from_port);
    fit.tcl("fitx_insert_virtual_ios");
    const CDB_ATOM_NODE* cell = reader->get_source()->get_my_node();
    EXPECT_TRUE(cell->is_lcell() && cell->test_bit(ATOM_BIT::VIRTUAL_IO));
    EXPECT_EQ(cell->get_source_of(INPUT_PORT::DATAA), find_oterm(fit.top(), "io"));
    EXPECT_FALSE(port->has_fanin() || port->has_fanout());
}

} // namespace
