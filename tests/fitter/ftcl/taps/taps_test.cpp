#include "fitter/ftcl/taps/ftcl_eco_scopelink_hipi.h"
#include "fitter/ftcl/taps/ftcl_eco_scopelink_pipeline.h"
#include "platform/core/debug_channel.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/placement/place_db.h"
#include "platform/placement/port_map.h"
#include "platform/project/hdb_if_json.h"
#include "tests/support/test_fit.h"

#include <gmock/gmock.h>
#include <regex>

using namespace testing;

namespace {

/// The LUTs `core|good` and `core|walled` drive nothing, so their outputs have no route yet.
constexpr std::string_view TWO_PROBES = R"(.model top
.inputs clk a b
.outputs o0 o1
.subckt logic a=a b=b
.cname core
.subckt analyzer clk=clk t[0]=$false t[1]=$false o0=o0 o1=o1
.cname dbg
.end
.model logic
.inputs a b
.names a b good
11 1
.names a b walled
00 1
.end
.model analyzer
.inputs clk t[0] t[1]
.outputs o0 o1
.latch t[0] p0 re clk 0
.latch p0 o0 re clk 0
.latch t[1] p1 re clk 0
.latch p1 o1 re clk 0
.end
)";

class TapRetry : public TestWithParam<bool> {};

// Unroutable, the router names the tap. Do-not-touch, nothing does, and every bit of the bus is suspected.
TEST_P(TapRetry, ATapThatCannotBeMadeDoesNotCostTheOthers)
{
    const bool is_unroutable = GetParam();
    TEST_FIT fit(TWO_PROBES);
    fit.tcl("set_assignment -to core PARTITION default; set_assignment -to dbg PARTITION debug");
    ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
    CDB_ATOM_NODE* walled = fit.atom("core|walled");
    if (is_unroutable) {
        const GID pin = U2B2_PORT_MAP_DB::get_pin(walled->get_single_oterm());
        const auto ways_out = fit.chip().get_device().get_route_info().fanout_gids(pin);
        std::vector<GID> closed;
        std::ranges::copy_if(ways_out, std::back_inserter(closed),
                             [&](GID wire) { return !fit.chip().get_routing().is_used(wire); });
        fit.chip().get_place_db().set_reserved(closed);
    } else {
        walled->set_parameter(ATOM_PARAMETER::TIMING_DONT_TOUCH, 1);
    }

    const MSG_DEBUG_CAPTURE debug("FTCL");
    EXPECT_EQ(fit.tcl("load_package eco; eco init_design; eco process_slk {dbg|t[0]/core|walled,dbg|t[1]/core|good}"),
              "1");
    EXPECT_TRUE(debug.contains(is_unroutable ? "ITER001 had 1 new failing iterms" : "ITER001 had 0 new failing iterms"))
        << debug.text();
    EXPECT_TRUE(debug.contains("make_connections try=1"));
    EXPECT_TRUE(debug.contains("made 1 of 2"));
    EXPECT_EQ(fit.atom("dbg|p0")->get_source_of(INPUT_PORT::D), nullptr);
    EXPECT_EQ(fit.atom("dbg|p1")->get_source_of(INPUT_PORT::D), fit.atom("core|good")->get_single_oterm());
    EXPECT_THAT(fit.faults(), IsEmpty());

    const std::string interfaces = HDB_IF_JSON(walled->get_instance_name()->get_parent()).get_text();
    EXPECT_THAT(interfaces, HasSubstr("endpoint_monitor_post_fit:1.0"));
    EXPECT_EQ(interfaces.find("\"type\""), interfaces.rfind("\"type\"")) << "the failed tap is listed too";
}

INSTANTIATE_TEST_SUITE_P(, TapRetry, Bool());

// Of the three registers behind the port only the middle one suits the fabric. Only the LABs in use stay open, so one
// of the others finds no place once the first has taken one.
TEST(TapPipeline, APipelineThatFindsNoPlaceIsPutBackAsItWas)
{
    std::string blif(TWO_PROBES);
    for (const auto& [from, to] :
         {std::pair<std::string_view, std::string_view>{".latch t[0] p0 re clk 0", ".latch t[0] p0 re clk 1"},
          {".latch p0 o0 re clk 0", ".latch p0 q0 re clk 0\n.latch q0 o0 re clk 1"}})
        blif.replace(blif.find(from), from.size(), to);
    TEST_FIT fit(blif);
    fit.tcl("set_assignment -to core PARTITION default; set_assignment -to dbg PARTITION debug");
    ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
    const std::vector<std::string> pipeline = {"dbg|p0", "dbg|q0", "dbg|o0"};
    const auto sites = [&] {
        std::vector<GID> gids;
        for (const std::string& name : pipeline)
            gids.push_back(fit.atom(name)->get_location_index());
        return gids;
    };
    const std::vector<GID> before = sites();
    // A site of a LAB stands for the whole LAB.
    const DYGR_PLACE_INFO& place_info = fit.chip().get_device().get_place_info();
    std::set<GID> taken;
    for (const CDB_ATOM_NODE* atom : fit.top().nodes())
        if (atom->is_placed())
            taken.insert(place_info.get_top_level_gid(atom->get_location_index()));
    std::vector<GID> free_labs;
    std::ranges::copy_if(place_info.get_locations(DEVICE_ELEMENT::LAB), std::back_inserter(free_labs),
                         [&](GID lab) { return !taken.contains(lab); });
    fit.chip().get_place_db().set_reserved(free_labs);

    const MSG_DEBUG_CAPTURE debug("FTCL");
    EXPECT_EQ(fit.tcl("load_package eco; eco init_design; eco process_slk {dbg|t[0]/core|good}"), "1");
    EXPECT_TRUE(std::regex_search(debug.text(), std::regex("ok=1 .* nt=1 np=3 nh=1 id=\\d+ name=dbg\\|p0")))
        << debug.text();
    EXPECT_TRUE(std::regex_search(debug.text(), std::regex("ok=0 .* nt=3 np=3 nh=1 id=\\d+ name=dbg\\|o0")));
    EXPECT_TRUE(debug.contains("made 1 of 1"));
    EXPECT_FALSE(debug.contains("Moved pipeline FF"));
    EXPECT_EQ(sites(), before);
    EXPECT_FALSE(CUT_ATOM_UTIL::is_hipi_marked_reg(fit.atom("dbg|q0")));
    EXPECT_THAT(fit.faults(), IsEmpty());
}

TEST(TapPipeline, WindowsGrowTowardsTheDestination)
{
    EXPECT_THAT(ftcl_eco_slk_box_axis_window(10, 30, 3, 0, 1), Pair(10, 16));
    EXPECT_THAT(ftcl_eco_slk_box_axis_window(10, 30, 3, 0, 3), Pair(10, 30));
    EXPECT_THAT(ftcl_eco_slk_box_axis_window(10, 9, 3, 0, 1), Pair(7, 10));
    EXPECT_THAT(ftcl_eco_slk_box_axis_window(10, 10, 3, 0, 2), Pair(8, 12));
    EXPECT_THAT(ftcl_eco_slk_box_axis_window(10, 15, 3, 1, 2), Pair(0, 20));
}

TEST(TapPipeline, FabricRegistersDivideWhatIsLeftOfThePath)
{
    const std::vector<bool> all(10, true);
    EXPECT_THAT(ftcl_eco_slk_next_hipi_position(all, 10, 2), Optional(7U));
    EXPECT_THAT(ftcl_eco_slk_next_hipi_position(all, 7, 1), Optional(4U));
    EXPECT_THAT(ftcl_eco_slk_next_hipi_position(all, 1, 3), Optional(0U));
    EXPECT_THAT(ftcl_eco_slk_next_hipi_position({true, false, false}, 3, 1), Optional(0U));
    EXPECT_THAT(ftcl_eco_slk_next_hipi_position({true, false, false, true}, 4, 1), Optional(3U));
    EXPECT_EQ(ftcl_eco_slk_next_hipi_position({false, true}, 1, 1), std::nullopt);
    EXPECT_EQ(ftcl_eco_slk_next_hipi_position(all, 0, 1), std::nullopt);
}

} // namespace
