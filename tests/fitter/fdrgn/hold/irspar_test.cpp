#include "fitter/fdrgn/hold/fdrgn_spar.h"
#include "fitter/fdrgn/hold/fdrgn_spar_budgets.h"
#include "fitter/fdrgn/hold/fdrgn_spar_failing_arcs.h"
#include "fitter/fdrgn/hold/fdrgn_spar_forest.h"
#include "fitter/fdrgn/hold/fdrgn_spar_slack_alloc.h"
#include "platform/core/messages.h"
#include "platform/device/dev_device.h"
#include "platform/device/lab_layout.h"
#include "platform/engines/editor/vcm.h"
#include "platform/engines/editor/vcm_util.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/assignments.h"
#include "platform/timing/tdb_manager.h"
#include "tests/fitter/fdrgn/hold/routed_design.h"
#include "tests/support/test_netlist.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <gmock/gmock.h>

using testing::HasSubstr;

namespace {

bool run_irspar(const SPAR_SETTINGS& settings = {})
{
    return FDRGN_SPAR::create(settings)->run();
}

void raise_hold_uncertainty_to_leave(PICOSECONDS slack)
{
    SDC_CONSTRAINTS constraints = TDB_MANAGER::get()->get_constraints();
    constraints.uncertainties.push_back({.hold = ROUTED_DESIGN::worst_hold() - slack});
    TDB_MANAGER::get()->set_constraints(constraints);
}

size_t count_wireluts()
{
    return static_cast<size_t>(
        std::ranges::count_if(ROUTED_DESIGN::chip().get_atom_netlist()->nodes(), [](const auto* atom) {
            return atom->get_string_hpath().find("WIRELUT") != std::string::npos;
        }));
}

void move_to(CDB_ATOM_NODE* atom, GID site)
{
    VCM vcm(VCM_STATE::ROUTED);
    ASSERT_TRUE(vcm.set_location(atom, site));
    ASSERT_TRUE(vcm.implement().is_ok());
}

/// Onto the mux in front of the pin of its sink.
void move_to_last_mux(CDB_ATOM_NODE* fabric_register, const CDB_ATOM_ITERM* sink)
{
    move_to(fabric_register, ROUTED_DESIGN::route_of(sink).rbegin()[1]);
}

void move_into_element_of(CDB_ATOM_NODE* lut, const CDB_ATOM_NODE* neighbour)
{
    const DYGR_PLACE_INFO& places = ROUTED_DESIGN::chip().get_device().get_place_info();
    const DYGR_PLACE_BLOCK& taken = *places.get_block(neighbour->get_location_index());
    move_to(lut, places.get_gid(DEVICE_ELEMENT::LAB_COMB, taken.x, taken.y, lab_lut_place(lab_half_of(taken.z) ^ 1)));
}

constexpr std::string_view FABRIC_REGISTER_BEFORE_RAM = R"(.model top
.inputs clk a we
.outputs word
.subckt dff D=a CLK=clk Q=h
.param PHYS_IMPL 401
.subckt ram PORTADATAIN=h WE=we CLK=clk DATAOUT=word
.end
)";

} // namespace

TEST(IRSPAR, ReroutesWhatFailsAndNothingElse)
{
    const ROUTED_DESIGN design(register_pairs_blif(3));
    design.skew_to(design.input("t0"), -150);
    const std::vector<GID> bystander = design.route_of(design.input("t1"));

    EXPECT_TRUE(run_irspar());
    EXPECT_THAT(design.debug.text(), HasSubstr("IRSPAR hold clean! Ending iteration"));
    EXPECT_THAT(design.worst_hold(), testing::AllOf(testing::Ge(0), testing::Lt(60)));
    EXPECT_EQ(design.route_of(design.input("t1")), bystander);
    EXPECT_TRUE(design.is_sound());
}

TEST(IRSPAR, LeavesTheDesignAloneWhenItSkipsOrGivesUp)
{
    ROUTED_DESIGN design(register_pairs_blif(2));
    design.skew_to(design.input("t0"), -150);
    design.skew_to(design.input("t1"), -150);
    const std::string before = design.checksum();
    const auto expect_end = [&](const SPAR_SETTINGS& settings, bool result, const std::string& line) {
        design.debug.clear();
        EXPECT_EQ(run_irspar(settings), result) << line;
        EXPECT_THAT(design.debug.text(), HasSubstr(line));
        EXPECT_EQ(design.checksum(), before) << line;
    };

    expect_end({.max_arcs_per_iter = 1}, false, "Maximum number of arcs (1) exceeded");
    for (const int iterations : {0, -1})
        expect_end({.num_iter = iterations}, true, "IRSPAR failed to fix hold");
    expect_end({.max_hold_failure = 150}, true, "IRSPAR hold clean!");

    const MSG_CAPTURE messages;
    design.reserve_wires(true);
    expect_end({}, false, "VCM implement result: no-route");
    EXPECT_EQ(messages.count("FDRGN_IRSPAR_RESTORING_RETIMED_SNAPSHOT"), 1);

    for (const std::string_view value : {"OFF", ""}) {
        ACF_MANAGER::get().set(PROJECT_OPTION::OPTIMIZE_HOLD_TIMING, value);
        expect_end({}, true, "Skipping IRSPAR since OPTIMIZE_HOLD_TIMING != ALL_PATHS");
    }
}

TEST(IRSPAR, EndsWithLegalRoutingWhenNoDetourIsAvailable)
{
    const ROUTED_DESIGN design(register_pairs_blif(1));
    design.skew_to(design.input("t0"), -150);
    design.reserve_wires(false);

    EXPECT_TRUE(run_irspar());
    EXPECT_THAT(design.debug.text(), HasSubstr("IRSPAR failed to fix hold"));
    EXPECT_TRUE(design.is_sound());
}

TEST(IRSPAR, MovesAFabricRegisterThatFeedsASharedPin)
{
    constexpr std::string_view BLIF = R"(.model top
.inputs clk a b c d e
.outputs p q
.latch a s re clk 0
.subckt dff D=s CLK=clk Q=h
.param PHYS_IMPL 401
.names h b c d e x
0---- 1
-1111 1
.names h b c d e y
1---- 1
-0000 1
.latch x p re clk 0
.latch y q re clk 0
.end
)";
    for (const FAMILY family : {FAMILY::KR, FAMILY::QZ}) {
        const ROUTED_DESIGN design(BLIF, {.family = family});
        CDB_ATOM_ITERM* sink = design.input("x", INPUT_PORT::DATAA);
        move_into_element_of(design.atom("y"), design.atom("x"));
        const std::vector<CDB_ATOM_ITERM*> sharers = VCM_UTIL::get_shared_tlp_iterms(sink, design.chip().get_routing());
        ASSERT_THAT(sharers, testing::ElementsAre(design.input("y", INPUT_PORT::DATAA)));
        move_to_last_mux(design.atom("h"), sink);
        design.skew_to(design.input("p"), -150);
        {
            // The sinks on one pin share one window, and each path holds the register's input and the sink.
            const SPAR_SETTINGS settings;
            SPAR_STATE spar(settings, design.chip());
            populate_failing_arcs(spar, FAILING_ARCS::RECORD);
            build_reroute_forest(spar);
            allocate_slacks(spar);
            calculate_delay_budgets(spar);
            const VODAZ::DELAY_BUDGETS budgets = collect_path_delay_budgets(spar.arcs);
            ASSERT_TRUE(budgets.contains(sink) && budgets.contains(sharers.front()));
            const std::vector<VODAZ::DELAY_BUDGET>& path = budgets.at(sink);
            EXPECT_EQ(path.size(), 2U);
            EXPECT_EQ(budgets.at(sharers.front()), path);
            EXPECT_GT(path.back().min, 0);
        }

        EXPECT_TRUE(run_irspar({.debug = true}));
        EXPECT_THAT(design.debug.text(), HasSubstr("IRSPAR Re-routing 2 connections (2 w/ HiPIs)"));
        EXPECT_GE(design.worst_hold(), 0);
        EXPECT_TRUE(design.is_sound());
    }
}

TEST(IRSPAR, AFabricRegisterThatLeadsNowhereOrInACircleIsNotFixable)
{
    const ROUTED_DESIGN design(register_pairs_blif(1));
    const TEST_NETLIST fabric(".inputs clk a\n"
                              ".subckt dff D=a CLK=clk Q=lone\n.param PHYS_IMPL 401\n"
                              ".subckt dff D=g CLK=clk Q=h\n.param PHYS_IMPL 401\n"
                              ".subckt dff D=h CLK=clk Q=g\n.param PHYS_IMPL 401\n");
    for (const std::string_view name : {"lone", "h", "g"})
        fabric.atom(name)->set_location_index(routing_gid(1));
    for (const std::string_view name : {"lone", "h"}) {
        const CDB_ATOM_ITERM* input = fabric.iterm(name, INPUT_PORT::D);
        ASSERT_TRUE(input->get_my_node()->is_route_register()) << name;
        EXPECT_FALSE(is_hold_fixable_iterm(design.chip().get_routing(), input)) << name;
    }
}

TEST(IRSPAR, RipsUpWholeLabLinesOnlyWhereTheFamilyNeedsIt)
{
    for (const FAMILY family : {FAMILY::KR, FAMILY::QZ}) {
        const ROUTED_DESIGN design(random_blif({.luts = 80, .registers = 30}), {.family = family});
        raise_hold_uncertainty_to_leave(-150);
        const SPAR_SETTINGS settings;
        SPAR_STATE spar(settings, design.chip());
        populate_failing_arcs(spar, FAILING_ARCS::RECORD);
        build_reroute_forest(spar);

        int left_on_line = 0;
        for (const auto& [iterm, arc] : spar.arcs.all()) {
            for (CDB_ATOM_ITERM* other : VCM_UTIL::get_shared_lab_line_iterms(iterm, design.chip().get_routing()))
                left_on_line += arc.state == ARC_STATE::FIX_HOLD && !spar.arcs.find_arc(other);
        }
        EXPECT_EQ(left_on_line == 0, family == FAMILY::QZ);

        EXPECT_TRUE(run_irspar());
        EXPECT_GE(design.worst_hold(), 0);
        EXPECT_TRUE(design.is_sound());
    }
}

TEST(IRSPAR, ClosesReconvergentLogicOnTwoClocksRepeatably)
{
    std::string blif = random_blif({.luts = 120, .registers = 40});
    boost::replace_first(blif, ".inputs", ".inputs clk2");
    boost::replace_all(blif, "1 re clk", "1 re clk2");
    boost::replace_all(blif, " n", " n<&");
    ASSERT_THAT(blif, HasSubstr("re clk2"));

    std::set<std::string> checksums;
    for (const bool is_traced : {true, false}) {
        const ROUTED_DESIGN design(blif);
        raise_hold_uncertainty_to_leave(-250);
        EXPECT_TRUE(run_irspar(
            {.debug_slalloc = is_traced, .ie_on_slack_discontinuity = false, .dump_connected_component = is_traced}));
        EXPECT_FALSE(design.debug.contains("Slack discontinuity"));
        EXPECT_GE(design.worst_hold(), 0);
        EXPECT_TRUE(design.is_sound());
        checksums.insert(design.checksum());
    }
    EXPECT_EQ(checksums.size(), 1U);

    std::string names;
    for (const auto& file : std::filesystem::directory_iterator(".")) {
        if (!file.path().filename().string().starts_with("it0_comp"))
            continue;
        boost::property_tree::ptree document;
        boost::property_tree::read_xml(file.path().string(), document);
        for (const auto& [tag, element] : document.get_child("graphml.graph")) {
            for (const auto& [key, data] : element)
                names += data.data();
        }
    }
    EXPECT_THAT(names, HasSubstr("n<&"));
}

TEST(IRSPAR, AttemptsAtSetupRunOutWithoutLosingHold)
{
    const ROUTED_DESIGN design(random_blif({.luts = 80, .registers = 30}));
    SDC_CONSTRAINTS constraints;
    const PICOSECONDS spare = design.fresh_summary(STA_SCOPE::setup()).worst_slack.value();
    constraints.clocks.push_back({"clk", SDC_CONSTRAINTS::DEFAULT_PERIOD - spare, {{"clk", SDC_OBJECT::KIND::PORT}}});
    TDB_MANAGER::get()->set_constraints(constraints);
    raise_hold_uncertainty_to_leave(-400);

    // Without incremental analysis, setup stays measured against the slack that the run began with.
    EXPECT_TRUE(run_irspar({.enable_ista = false, .debug = true}));
    EXPECT_THAT(design.debug.text(), HasSubstr("state FIX_SETUP"));
    EXPECT_GE(design.worst_hold(), 0);
    EXPECT_THAT(TEST_PROJECT::faults(), testing::IsEmpty());
}

TEST(IRSPAR, SetsTheDelayChainByTheViolationAndNeverLowersIt)
{
    const ROUTED_DESIGN design(FABRIC_REGISTER_BEFORE_RAM, {.family = FAMILY::QZ});
    const CDB_ATOM_ITERM* sink = design.input("word", INPUT_PORT::PORTADATAIN);
    move_to_last_mux(design.atom("h"), sink);
    const auto level = [&] { return design.atom("h")->get_parameter(ATOM_PARAMETER::PULSE_WIDTH); };

    // The step judges by the corner that lacks the most wire delay.
    const auto skew_worth = [&](PICOSECONDS wire_delay) {
        const SPAR_SETTINGS settings;
        const SPAR_TIMING timing(settings);
        PICOSECONDS slack = -wire_delay - 1;
        do
            design.skew_to(sink, ++slack);
        while (timing.init_arc_timing(timing.netlist().get_ic_edge_to_iterm(sink)).hold_slack < -wire_delay);
        return slack;
    };
    const PICOSECONDS first = skew_worth(100);
    const PICOSECONDS second = skew_worth(225);
    for (const auto& [slack, expected] : {std::pair{first, 1}, {first - 1, 2}, {second, 2}, {second - 1, 4}}) {
        design.atom("h")->clear_parameter(ATOM_PARAMETER::PULSE_WIDTH);
        design.skew_to(sink, slack);
        run_irspar({.num_iter = 0});
        EXPECT_EQ(level(), expected) << slack;
        EXPECT_GT(design.worst_hold(), slack);
    }
    // A violation that asks for the first level alone.
    design.skew_to(sink, first);
    run_irspar({.num_iter = 0});
    EXPECT_EQ(level(), 4);
}

TEST(IRSPAR, WireLutWithoutASiteIsUndoneButNotTheDelayChainBeforeIt)
{
    const ROUTED_DESIGN design(FABRIC_REGISTER_BEFORE_RAM, {.family = FAMILY::QZ});
    const CDB_ATOM_ITERM* sink = design.input("word", INPUT_PORT::PORTADATAIN);
    move_to_last_mux(design.atom("h"), sink);
    design.skew_to(sink, -600);

    run_irspar({.num_iter = 0, .add_wireluts_for_hold = true});
    EXPECT_EQ(count_wireluts(), 0U);
    EXPECT_EQ(design.atom("h")->get_parameter(ATOM_PARAMETER::PULSE_WIDTH), 4);
    EXPECT_TRUE(design.is_sound());
}

TEST(IRSPAR, WireLutsSlowTheSinksOnAPinTogether)
{
    const ROUTED_DESIGN design(".model top\n.inputs clk a b c d e\n.outputs p q\n.latch a s re clk 0\n"
                               ".names s b c d e x\n0---- 1\n-1111 1\n.names s b c d e y\n1---- 1\n-0000 1\n"
                               ".latch x p re clk 0\n.latch y q re clk 0\n.end\n");
    move_into_element_of(design.atom("y"), design.atom("x"));
    const CDB_ATOM_ITERM* sink = design.input("x", INPUT_PORT::DATAA);
    const CDB_ATOM_ITERM* sharer = design.input("y", INPUT_PORT::DATAA);
    ASSERT_THAT(VCM_UTIL::get_shared_tlp_iterms(sink, design.chip().get_routing()), testing::ElementsAre(sharer));
    design.skew_to(design.input("p"), -400);
    design.skew_to(design.input("q"), -400);

    // Each LUT rewires both sinks, so the second sink is judged by the connection that the first has left it.
    run_irspar({.num_iter = 0, .add_wireluts_for_hold = true});
    EXPECT_GT(count_wireluts(), 0U);
    EXPECT_EQ(sink->get_source(), sharer->get_source());
    EXPECT_THAT(sink->get_source()->get_my_node()->get_string_hpath(), HasSubstr("WIRELUT"));
    EXPECT_GT(design.worst_hold(), -400);
    EXPECT_TRUE(design.is_sound());
}

TEST(IRSPAR, WireLutSlowsOnlyABigFailureAndKeepsItsInversion)
{
    const ROUTED_DESIGN design(".model top\n.inputs clk a\n.outputs t u\n.latch a s re clk 0\n.latch s u re clk 0\n"
                               ".subckt dff !D=s CLK=clk Q=t\n.end\n");
    design.skew_to(design.input("t"), -400);
    design.skew_to(design.input("u"), -100);

    run_irspar({.num_iter = 0, .add_wireluts_for_hold = true});
    EXPECT_EQ(count_wireluts(), 1U);
    EXPECT_GT(design.worst_hold(), -400);
    EXPECT_TRUE(design.is_sound());
}
