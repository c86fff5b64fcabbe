#include "platform/core/random.h"
#include "platform/core/stop_request.h"
#include "platform/device/block_layout.h"
#include "platform/device/dev_device.h"
#include "platform/engines/placer/placer.h"
#include "platform/placement/block_legality.h"
#include "platform/placement/place_db.h"
#include "platform/placement/port_map.h"
#include "platform/project/checker/check_design.h"
#include "platform/routing/connections.h"
#include "platform/timing/sta_quick_timer.h"
#include "tests/support/design_queries.h"
#include "tests/support/test_chip.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <regex>

using testing::HasSubstr;
using testing::IsEmpty;

namespace {

constexpr int ADDER_BITS = 45;

void lock(TEST_CHIP& design, std::string_view name, const FMAIN_LOCKED_CONSTRAINT& where)
{
    design.chip().get_constraints().lock(design.atom(name)->get_id(), CONSTRAINT_SOURCE::USER_LOCATION, where);
}

void lock(TEST_CHIP& design, std::string_view name, GID site)
{
    lock(design, name, {BBOX::at(*design.chip().get_device().get_xy(site)), site});
}

std::vector<std::string> placement_faults(TEST_CHIP& design)
{
    return check_design(design.chip(), SNAPSHOT::PLACED);
}

/// The half perimeters of all nets, with the placed atoms on the tiles that `where` gives.
int wire_length(const CDB_ATOM_NETLIST& top, const std::function<XY(const CDB_ATOM_NODE*)>& where)
{
    int length = 0;
    for (const CDB_ATOM_NODE* atom : top.nodes()) {
        for (const CDB_ATOM_OTERM* oterm : atom->is_placed() ? atom->oterms() : std::span<CDB_ATOM_OTERM* const>()) {
            BBOX box = BBOX::at(where(atom));
            for (const CDB_ATOM_ITERM* sink : oterm->fanout())
                if (sink->get_my_node()->is_placed() && !sink->is_global())
                    box.extend(where(sink->get_my_node()));
            length += box.x_max - box.x_min + box.y_max - box.y_min;
        }
    }
    return length;
}

std::string adder()
{
    std::string blif = ".inputs clk a b\n.subckt lcell DATAA=a DATAB=q0 SUMOUT=s0 COUT=c0\n.latch s0 q0 re clk 0\n";
    for (int bit = 1; bit < ADDER_BITS; ++bit)
        blif +=
            fmt::format(".subckt lcell DATAA=b DATAB=q{0} CIN=c{1} SUMOUT=s{0} COUT=c{0}\n.latch s{0} q{0} re clk 0\n",
                        bit, bit - 1);
    return blif;
}

std::string every_kind()
{
    std::string blif = adder() + R"(
.outputs p0 ram0 lutram0 module piped
.subckt pll INCLK=clk CORE_REFCLK=a PERMIT_CAL=b OUTCLK=fast
.subckt clock_buffer INCLK=fast OUTCLK=buffered
.subckt clock_gate INCLK=clk ENA=q1 OUTCLK=gated
.subckt periphery D[0]=q2 D[7]=q3 CLK=buffered Q[0]=p0 Q[7]=p7
.subckt mac AX[0]=q4 AY[0]=p7 BY[18]=q5 CLK[0]=clk ENA[2]=b RESULTA[0]=x0 CHAINOUT[0]=link0 SCANOUT[3]=scan
.subckt mac AX[0]=q6 SCANIN[3]=scan CHAININ[0]=link0 CLK[0]=clk RESULTB[36]=x1 CHAINOUT[63]=link1
.subckt mac AX[0]=q7 CHAININ[63]=link1 CLK[1]=clk RESULTA[63]=x2
.subckt dsp_prime AX[0]=x0 AY[17]=x1 CLK=clk ENA=x2 RESULTA[35]=x3
.subckt logic_module A=q0 B=q1 C0=q2 D0=q3 E=q4 C1=q5 D1=q6 F=x3 OUT0=module OUT1=upper
.subckt lcell DATAA=q0 DATAB=q1 DATAC=q2 DATAD=q3 DATAE=q4 DATAF=q5 DATAG=q6 DATAH=upper COMBOUT=extended
.subckt dff D=extended CLK=clk Q=piped
.param PHYS_IMPL 401
)";
    for (int bit = 0; bit < RAM_SLICES + 2; ++bit)
        blif += fmt::format(
            ".subckt ram PORTADATAIN=q{0} WADDR[13]=q1 RADDR[0]=q2 WE=a ACLR=b CLK=clk DATAOUT=ram{0}\n", bit);
    for (int bit = 0; bit < LAB_HALVES + 4; ++bit)
        blif += fmt::format(
            ".subckt lutram PORTADATAIN=ram{0} RADDR[0]=q3 RADDR[4]=q4 WADDR[4]=q{1} WE=a CLK=clk DATAOUT=lutram{0}\n"
            ".subckt dff D=lutram{0} CLK={2} ENA=q{3} SCLR=q{4} CLRN=b Q=r{0}\n",
            bit, bit / 22, bit % 3 ? "gated" : "buffered", bit % 7, bit % 3);
    return blif;
}

TEST(PLACER, PlacesEveryKindOfAtomSoThatItRoutes)
{
    for (const FAMILY family : {FAMILY::KR, FAMILY::QZ}) {
        TEST_CHIP design(every_kind(), {.family = family});
        design.place();
        EXPECT_FALSE(design.atom("piped")->is_placed());
        EXPECT_GE(design.atom("piped")->get_eplace_location().x, 0);
        for (int bit = 1; bit < ADDER_BITS; ++bit) {
            const CDB_ATOM_ITERM* carry = design.iterm(fmt::format("s{}", bit), INPUT_PORT::CIN);
            const XY from = tile_of(carry->get_source()->get_my_node());
            EXPECT_TRUE(U2B2_PORT_MAP_DB::is_fed_internally(carry) ||
                        tile_of(carry->get_my_node()) == (XY{from.x, from.y + CHAIN_STEP}));
            EXPECT_TRUE(U2B2_PORT_MAP_DB::is_fed_internally(design.iterm(fmt::format("q{}", bit), INPUT_PORT::D)));
        }
        EXPECT_TRUE(design.route().routing_succeeded());
        EXPECT_THAT(design.faults(), IsEmpty());
    }
}

TEST(PLACER, OneSeedGivesOneResultWhereverTheAtomsStood)
{
    TEST_CHIP design(random_blif({.luts = 200, .registers = 50}));
    design.place(1);
    const std::string first = design.checksum();
    design.place(2);
    EXPECT_NE(design.checksum(), first);
    design.place(1);
    EXPECT_EQ(design.checksum(), first);
}

TEST(PLACER, BeatsChanceOnWireAndItselfWithoutTiming)
{
    const std::optional<FIO_PATH> path = find_benchmark("s38417");
    if (!path)
        GTEST_SKIP() << "the benchmark circuits are not there";
    TEST_CHIP design(fio_read_file(*path));
    const auto longest_path = [] { return STA_QUICK_TIMER().get_critical_path_delay(); };
    place_mark_global_clocks();
    ASSERT_TRUE(place_design({.timing_driven = false}).ok());
    const PICOSECONDS without_timing = longest_path();
    design.place();
    EXPECT_THAT(placement_faults(design), IsEmpty());
    EXPECT_LT(longest_path(), without_timing * 0.95);

    // Even the same LABs on the same tiles, only in another order, must be far worse.
    std::map<XY, XY> shuffled;
    std::vector<XY> tiles;
    for (const CDB_ATOM_NODE* atom : design.top().nodes())
        if ((atom->is_lcell() || atom->is_ff()) && shuffled.emplace(tile_of(atom), XY{}).second)
            tiles.push_back(tile_of(atom));
    GEN_RANDOM().shuffle(tiles);
    for (auto& [from, to] : shuffled) {
        to = tiles.back();
        tiles.pop_back();
    }
    const auto by_chance = [&](const CDB_ATOM_NODE* atom) {
        return shuffled.contains(tile_of(atom)) ? shuffled.at(tile_of(atom)) : tile_of(atom);
    };
    EXPECT_LT(wire_length(design.top(), tile_of), 0.4 * wire_length(design.top(), by_chance));
}

TEST(PLACER, LeavesRoomWhenItCanAndPacksTightlyWhenItMust)
{
    const std::string blif = random_blif({.inputs = 20, .luts = 400, .registers = 100});
    {
        TEST_CHIP design(blif);
        design.place();
        CDB_ATOM_NODE* wire = design.top().create_node(ATOM_TYPE::LCELL_COMB, design.name("wire"));
        wire->create_input_term(INPUT_PORT::DATAA)->connect_to(design.oterm("n399"));
        for (int n = 0; n < 400; ++n)
            ASSERT_EQ(place_find_site(wire, tile_of(design.atom(fmt::format("n{}", n)))).status,
                      VCM_FIND_LOC_STATUS::SUCCESS);
    }

    // Down to the size at which it fails, it places legally; a failure says why and moves nothing. It says how many
    // LABs the design needs, and a size that has room for them.
    double fullest = 0;
    int roomy_side = 0;
    for (int height = 16;; --height) {
        TEST_CHIP design(blif, {.width = 6, .height = height});
        const std::string unplaced = design.checksum();
        if (const PLACE_RESULT result = place_design(); !result.ok()) {
            EXPECT_THAT(result.failure, HasSubstr("too small"));
            EXPECT_EQ(design.checksum(), unplaced);
            std::smatch figures;
            ASSERT_TRUE(std::regex_search(
                result.failure, figures,
                std::regex(
                    R"(needs about (\d+) LABs, and the device has (\d+)\. A device of (\d+)x\3 tiles has room)")))
                << result.failure;
            EXPECT_GT(std::stoi(figures[1]), std::stoi(figures[2]));
            EXPECT_EQ(std::stoul(figures[2]),
                      design.chip().get_device().get_place_info().get_locations(DEVICE_ELEMENT::LAB).size());
            roomy_side = std::stoi(figures[3]);
            break;
        }
        EXPECT_THAT(placement_faults(design), IsEmpty());
        fullest = 400.0 / static_cast<double>(
                              design.chip().get_device().get_place_info().get_locations(DEVICE_ELEMENT::LAB).size());
    }
    EXPECT_GT(fullest, 12);
    TEST_CHIP roomy(blif, {.width = roomy_side, .height = roomy_side});
    EXPECT_TRUE(place_design().ok());
}

// The search for better places takes most of the placer's time, and asks at each of its rounds whether to stop. On a
// device without room for the design the placer fails before it, having asked nothing.
TEST(PLACER, FailsForRoomBeforeItsSearch)
{
    TEST_CHIP design(random_blif({.inputs = 20, .luts = 400, .registers = 100}), {.width = 6, .height = 6});
    int stop_points = 0;
    gen_set_stop_check([&stop_points] { ++stop_points; });
    const PLACE_RESULT result = place_design();
    gen_set_stop_check({});
    EXPECT_THAT(result.failure, HasSubstr("too small"));
    EXPECT_EQ(stop_points, 0);
}

TEST(PLACER, SuggestsTheSmallestSquareThatHasRoom)
{
    // Registers of many control sets fill LABs less than their LUTs alone would.
    GEN_RANDOM random;
    std::string controls = random_blif({.inputs = 30, .luts = 300, .registers = 0});
    controls.erase(controls.rfind(".end"));
    for (int n = 0; n < 200; ++n)
        controls += fmt::format(".subckt dff D=n{} CLK=i{} ENA=i{} Q=q{}\n", random.below(300), random.below(3),
                                random.between(3, 9), n);
    controls += ".end\n";

    for (const std::string& blif : {random_blif({.inputs = 20, .luts = 400, .registers = 100}), controls}) {
        const auto failure = [&blif](int width, int height) {
            TEST_CHIP design(blif, {.width = width, .height = height});
            return place_design().failure;
        };
        const auto suggested_side = [](const std::string& too_small) {
            std::smatch figures;
            EXPECT_TRUE(std::regex_search(too_small, figures, std::regex(R"(A device of (\d+)x\1 tiles has room)")))
                << too_small;
            return figures.empty() ? 0 : std::stoi(figures[1]);
        };
        const int side = suggested_side(failure(6, 6));
        EXPECT_EQ(failure(side, side), "") << side;
        EXPECT_THAT(failure(side - 1, side - 1), HasSubstr("too small")) << side;
        // A narrow device that is too small needs the same square, not one as long as the device.
        EXPECT_EQ(suggested_side(failure(12, 4)), side);
        EXPECT_EQ(suggested_side(failure(6, 10)), side);
    }

    // The square that has the LABs of this design lacks pads for its pins, which the narrow device has.
    const std::string pins = random_blif({.inputs = 300, .outputs = 300, .luts = 400, .registers = 100});
    const auto failure = [&pins](int width, int height) {
        TEST_CHIP design(pins, {.width = width, .height = height});
        return place_design().failure;
    };
    const std::string too_small = failure(20, 4);
    std::smatch figures;
    ASSERT_TRUE(
        std::regex_search(too_small, figures, std::regex(R"(LAB location.* A device of (\d+)x\1 tiles has room)")))
        << too_small;
    const int side = std::stoi(figures[1]);
    EXPECT_EQ(failure(side, side), "") << side;
    EXPECT_THAT(failure(side - 1, side - 1), HasSubstr("too small")) << side;

    // A ring with too few pads is counted as the LABs are, before anything is placed.
    const std::string ring = random_blif({.inputs = 250, .outputs = 250, .luts = 60, .registers = 10});
    int ring_side = 0;
    {
        TEST_CHIP short_of_pads(ring, {.width = 8, .height = 8});
        const std::string unplaced = short_of_pads.checksum();
        const std::string no_pads = place_design().failure;
        EXPECT_EQ(short_of_pads.checksum(), unplaced);
        ASSERT_TRUE(
            std::regex_search(no_pads, figures,
                              std::regex(R"(too small: the design needs (\d+) pads, and the device has (\d+)\. )"
                                         R"(A device of (\d+)x\3 tiles has room)")))
            << no_pads;
        EXPECT_EQ(std::stoi(figures[1]),
                  std::ranges::count_if(short_of_pads.top().nodes(),
                                        [](const CDB_ATOM_NODE* atom) { return atom->is_io_pad(); }));
        EXPECT_EQ(std::stoul(figures[2]),
                  short_of_pads.chip().get_device().get_place_info().get_locations(DEVICE_ELEMENT::IO_PAD_SITE).size());
        ring_side = std::stoi(figures[3]);
    }
    const auto ring_failure = [&ring](int width, int height) {
        TEST_CHIP design(ring, {.width = width, .height = height});
        return place_design().failure;
    };
    EXPECT_EQ(ring_failure(ring_side, ring_side), "") << ring_side;
    EXPECT_THAT(ring_failure(ring_side - 1, ring_side - 1), HasSubstr("pads")) << ring_side;
}

TEST(PLACER, NeedsNoMoreLabsThanWereEstimated)
{
    // What limits a LAB here is its control signals, or chain cells too wide to stand side by side.
    GEN_RANDOM random;
    std::string controls = random_blif({.inputs = 40, .luts = 300, .registers = 0});
    controls.erase(controls.rfind(".end"));
    std::string chain = controls;
    for (int n = 0; n < 600; ++n)
        controls += fmt::format(".subckt dff D=n{} CLK=i{} ENA=i{} SCLR=i{} Q=q{}\n", random.below(300),
                                random.below(4), random.between(4, 9), random.between(10, 12), n);
    for (int n = 0; n < 60; ++n)
        chain += fmt::format(".subckt lcell DATAA=n{} DATAB=n{} DATAC=n{} DATAD=n{} DATAE=n{} CIN={} COUT=c{}\n", n,
                             n + 60, n + 120, n + 180, n + 240, n ? fmt::format("c{}", n - 1) : "i0", n);

    for (const std::string& blif : {controls, chain}) {
        const int labs = place_estimate_demand(TEST_NETLIST(blif).top()).labs;
        TEST_CHIP design(blif);
        const std::span<const GID> all = design.chip().get_device().get_place_info().get_locations(DEVICE_ELEMENT::LAB);
        design.chip().get_place_db().set_reserved({all.begin() + labs, all.end()});
        design.place();
        EXPECT_THAT(placement_faults(design), IsEmpty());
    }
}

TEST(PLACER, HonoursConstraintsAndReservedSites)
{
    TEST_CHIP design(random_blif({.luts = 150, .registers = 30}));
    const DYGR_PLACE_INFO& places = design.chip().get_device().get_place_info();
    ASSERT_TRUE(place_periphery().ok());
    // The site of another pad, which must make way.
    const GID pad_site = design.atom("i1~pad")->get_location_index();
    lock(design, "i0~pad", pad_site);
    lock(design, "n0", site_at({1, 1}, 9));
    lock(design, "n1", {BBOX::at({1, 1})});
    lock(design, "r0", {{1, 7, 2, 8}});
    PLACE_CONSTRAINTS& constraints = design.chip().get_constraints();
    const size_t region = constraints.add_region({"corners", {{1, 2, 1, 3}, {7, 7, 8, 8}}});
    for (int n = 10; n < 70; ++n)
        constraints.set(design.atom(fmt::format("n{}", n))->get_id(), {.region = region});
    std::vector<GID> reserved;
    for (const GID lab : places.get_locations(DEVICE_ELEMENT::LAB))
        if (places.get_block(lab)->y == 4 || places.get_block(lab)->y == 5)
            reserved.push_back(place_site_of(lab, 1));
    design.chip().get_place_db().set_reserved(reserved);

    design.place();
    EXPECT_THAT(placement_faults(design), IsEmpty());
    for (const CDB_ATOM_NODE* atom : design.top().nodes()) {
        EXPECT_TRUE(constraints.allows(atom->get_id(), atom->get_location_index())) << atom->get_string_hpath();
        if (atom->is_lcell() || atom->is_ff()) {
            EXPECT_THAT(tile_of(atom).y, testing::AllOf(testing::Ne(4), testing::Ne(5)));
        }
    }

    const std::string placed = design.checksum();
    lock(design, "n2", site_at({1, 1}, 9));
    EXPECT_THAT(place_design().failure, HasSubstr("taken by n0"));
    lock(design, "n2", {BBOX::at({0, 3})});
    EXPECT_THAT(place_design().failure, HasSubstr("no room for n2"));
    EXPECT_EQ(design.checksum(), placed);
}

TEST(PLACER, AChainFollowsItsLockedCell)
{
    TEST_CHIP design(adder());
    lock(design, "s5", site_at({1, 3}, lab_lut_place(2)));
    design.place();
    EXPECT_THAT(placement_faults(design), IsEmpty());
    for (int bit = 0; bit < ADDER_BITS; ++bit) {
        const int position = 3 * LAB_HALVES + 2 + bit - 5;
        EXPECT_EQ(design.atom(fmt::format("s{}", bit))->get_location_index(),
                  site_at({1, position / LAB_HALVES}, lab_lut_place(position % LAB_HALVES)))
            << bit;
    }
}

TEST(PLACER, KeepsPartitionsApartAndPreservedAtomsWhereTheyAre)
{
    TEST_CHIP design(R"(
.inputs clk a b
.outputs y
.names a b x
11 1
.subckt inner clk=clk i=x o=z
.cname u
.names z a y
11 1
.end
.model inner
.inputs clk i
.outputs o
.names i o n
10 1
.latch n o re clk 0
)",
                     {}, {"u"});
    design.place(1);
    EXPECT_NE(tile_of(design.atom("u|n")), tile_of(design.atom("x")));

    // An I/O register goes wherever its pad goes.
    design.atom("u|n")->get_parent_netlist()->set_modifiable(false);
    CDB_ATOM_NODE* io_register = design.top().create_node(ATOM_TYPE::FF, design.name("captured"));
    io_register->create_input_term(INPUT_PORT::D)->connect_to(design.atom("b~input")->get_single_oterm());
    const GID pad_site = design.atom("b~pad")->get_location_index();
    io_register->set_location_index(block_gid(index_of(pad_site) + io_place(0, IO_PLACE::INPUT_REGISTER)));
    const GID preserved = site_at({1, 1}, 6);
    design.atom("u|n")->set_location_index(preserved);
    design.place(2);
    EXPECT_EQ(design.atom("u|n")->get_location_index(), preserved);
    EXPECT_TRUE(U2B2_PORT_MAP_DB::is_fed_internally(io_register->get_input_term_by_type(INPUT_PORT::D)));
    EXPECT_EQ(place_find_site(design.atom("x"), {1, 1}).status, VCM_FIND_LOC_STATUS::MIXED_PARTITIONS);
    EXPECT_THAT(placement_faults(design), IsEmpty());
}

TEST(PLACER, GivesTheNetworksToTheLargestClocks)
{
    std::string blif = ".inputs d\n";
    for (int clock = 0; clock < GLOBAL_NETWORKS + 2; ++clock) {
        blif += fmt::format(".inputs k{}\n", clock);
        for (int n = 0; n <= clock; ++n)
            blif += fmt::format(".latch d q{0}_{1} re k{0} 0\n", clock, n);
    }
    TEST_CHIP design(blif);
    const auto clock_input = [&](int clock) { return design.iterm(fmt::format("q{}_0", clock), INPUT_PORT::CLK); };
    clock_input(0)->set_global(GLOBAL_TYPE::GLOBAL_CLOCK);
    clock_input(9)->set_global(GLOBAL_TYPE::NEVER_GLOBAL);
    EXPECT_EQ(place_mark_global_clocks(), GLOBAL_NETWORKS);
    for (int clock = 0; clock < GLOBAL_NETWORKS + 2; ++clock)
        EXPECT_EQ(clock_input(clock)->is_global(), clock != 1 && clock != 2 && clock != 9) << clock;
    design.fit();
    EXPECT_THAT(design.faults(), IsEmpty());
}

TEST(SITE_SEARCH, SaysWhyATileWillNotDoAndFindsTheNearestThatWill)
{
    using enum VCM_FIND_LOC_STATUS;
    std::string blif =
        ".inputs a b c d e f k0 k1 k2\n.latch w0 r0 re k0 0\n.latch a r1 re k1 0\n.latch w3 r2 re k2 0\n";
    for (int n = 0; n <= LAB_ALES; ++n)
        blif += fmt::format(".names a b c d e f w{}\n111111 1\n", n);
    TEST_CHIP design(blif);
    const XY tile{1, 4};
    std::vector<CDB_ATOM_NODE*> luts;
    for (int n = 0; n <= LAB_ALES; ++n)
        luts.push_back(design.atom(fmt::format("w{}", n)));
    EXPECT_THAT(place_near(luts, tile), IsEmpty());
    EXPECT_EQ(tile_of(luts[LAB_ALES - 1]), tile);
    EXPECT_EQ(manhattan_distance(tile_of(luts.back()), tile), 1);
    EXPECT_EQ(place_find_site(luts.back(), tile).status, ALM_ILLEGAL);
    EXPECT_EQ(place_find_site(luts.back(), {0, 4}).status, NON_LAB_LOCATION);
    EXPECT_EQ(place_find_site(luts.back(), {-7, 900}).status, NON_LAB_LOCATION);

    const std::array registers{design.atom("r2"), design.atom("r0")};
    EXPECT_THAT(place_near(registers), IsEmpty());
    EXPECT_TRUE(U2B2_PORT_MAP_DB::is_fed_internally(design.iterm("r2", INPUT_PORT::D)));
    EXPECT_EQ(place_find_site(design.atom("r1"), tile).status, CLOCK_ILLEGAL);
    lock(design, "r1", {BBOX::at({2, 8})});
    EXPECT_EQ(place_find_site(design.atom("r1"), tile).status, CONSTRAINT_CONFLICT);
    EXPECT_EQ(design.chip().get_device().get_xy(place_find_nearest_site(design.atom("r1"), tile)), (XY{2, 8}));
}

} // namespace
