#include "fitter/fdrgn/retiming/fdrgn_dedicated_repopulation_manager.h"
#include "fitter/fdrgn/retiming/fdrgn_retimer.h"
#include "fitter/fdrgn/stages/fdrgn_expert.h"
#include "fitter/fdrgn/stages/fdrgn_main.h"
#include "platform/core/debug_channel.h"
#include "platform/device/dev_device.h"
#include "platform/engines/placer/placer.h"
#include "platform/fitter/cmp_facade.h"
#include "platform/netlist/register_marks.h"
#include "platform/placement/place_db.h"
#include "tests/fitter/fdrgn/retiming/retiming_fixture.h"

using testing::IsEmpty;

namespace {

const std::string PIPELINE = ".inputs clk a b\n.outputs r3\n" + latch("a", "r1") + ".names r1 b n\n01 1\n10 1\n" +
                             latch("n", "r2", 1) + latch("r2", "r3");
const std::string TRANSFERS = ".inputs clk a\n.outputs y\n.subckt periphery D[0]=a CLK=clk Q[0]=from\n.cname in\n" +
                              latch("from", "p2c") + ".names p2c n\n0 1\n" + latch("n", "c2p") +
                              ".subckt periphery D[0]=c2p CLK=clk Q[0]=y\n.cname out\n";

std::string assign_p2c(const std::string& name)
{
    return "set_assignment -to " + name + " FORCE_TESSEL_REGISTER_FOR_PERIPHERY_CORE_TRANSFER ON\n";
}

std::string assign_c2p(const std::string& name)
{
    return "set_assignment -to " + name + " FORCE_TESSEL_REGISTER_FOR_CORE_PERIPHERY_TRANSFER ON\n";
}

std::string assign_to_fabric(const std::string& name)
{
    return "set_assignment -to " + name + " REGISTER_LOCATION_TYPE TESSEL_REGISTER\n";
}

std::string lutram(std::string_view data, std::string_view output)
{
    return fmt::format(".subckt lutram RADDR[0]=ra WADDR[0]=wa PORTADATAIN={} CLK=clk DATAOUT={}\n", data, output);
}

void expect_sound_final_design(TEST_FIT& fit)
{
    ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
    EXPECT_THAT(fit.faults(), IsEmpty());
    EXPECT_TRUE(fit.keeps_function());
}

TEST(Depopulation, RegistersEndUpOnTheirRoutesAndARingKeepsOneInLogic)
{
    const CFG_OVERRIDE depopulate("skip_early_depop", "off");
    TEST_FIT fit(PIPELINE + ".outputs z\n" + latch("ring2", "ring1", 1) + latch("ring1", "ring2") +
                 ".names ring1 z\n1 1\n");
    fit.begin();
    FDRGN_RETIMER::ATOMS candidates;
    EXPECT_TRUE(FDRGN_RETIMER::collect_candidate_list(CMP_FACADE::get(), fit.env(), candidates));
    EXPECT_THAT(fabric_registers(), IsEmpty());

    ASSERT_TRUE(fit.run_to(FIT_STAGE::PLAN));
    EXPECT_EQ(fabric_registers(), candidates);
    EXPECT_THAT(candidates, testing::ElementsAre(fit.atom("r1"), fit.atom("r2"), fit.atom("r3"), fit.atom("ring1")));
    ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
    for (const CDB_ATOM_NODE* reg : fabric_registers())
        EXPECT_TRUE(fit.chip().get_routing().is_used(reg->get_location_index())) << reg->get_string_hpath();
    expect_sound_final_design(fit);
}

TEST(Depopulation, IsSkippedWithOneWarning)
{
    for (const bool has_retimer : {false, true}) {
        const CFG_OVERRIDE retimer("rtm_enable_retimer", has_retimer ? "on" : "off");
        TEST_FIT fit(PIPELINE);
        fit.tcl("set_assignment OPTIMIZE_HOLD_TIMING OFF");
        fit.begin();
        const std::string before = fit.checksum();
        EXPECT_TRUE(FDRGN_RETIMER::depopulate_netlist_for_retiming_flow(CMP_FACADE::get(), fit.env()));
        EXPECT_EQ(fit.messages.count("FDRGN_DEPOP_ENABLED_WITH_TESSEL_RETIMER_OFF"), !has_retimer);
        EXPECT_EQ(fit.messages.count("FDRGN_DEPOP_ENABLED_WITH_HOLD_OPTIMIZATION_OFF"), has_retimer);
        EXPECT_EQ(fit.checksum(), before);
    }
}

TEST(Repopulation, FailsWhenNoSiteIsFree)
{
    const CFG_OVERRIDE depopulate("skip_early_depop", "off");
    TEST_FIT fit(PIPELINE);
    ASSERT_TRUE(fit.run_to(FIT_STAGE::PLACE));
    ASSERT_TRUE(fdrgn_route());
    const DYGR_ROUTE_INFO& graph = fit.chip().get_device().get_route_info();
    std::vector<GID> pulse_muxes;
    for (uint32_t index = 0; index < graph.size(); ++index)
        if (graph.get_dev_element_from_gid(routing_gid(index)) == DEVICE_ELEMENT::PMUX)
            pulse_muxes.push_back(routing_gid(index));
    fit.chip().get_place_db().set_reserved(pulse_muxes);

    EXPECT_FALSE(FDRGN_RETIMER::retimer_prep_update_netlist_for_depopulation(true, fit.env()));
    EXPECT_EQ(fit.messages.count("FDRGN_FDRGN_TESSEL_RETIMER_FAILED_RETMING_PREPERATION"), 1);
}

TEST(Repopulation, ReportsAFabricRegisterWithoutADriver)
{
    TEST_FIT fit(".inputs clk\n.outputs y\n" + fabric_latch("$true", "y"));
    EXPECT_FALSE(fit.run_to(FIT_STAGE::ROUTE));
    EXPECT_EQ(fit.messages.count("FDRGN_FDRGN_TESSEL_RETIMER_FAILED_RETMING_PREPERATION"), 1);
}

TEST(Repopulation, ARegisterBeforeACarryInputIsInTheFabricIfItCanBe)
{
    for (const std::string enable : {"", " ENA=b"}) {
        TEST_FIT fit(".inputs clk a b\n.outputs y\n.subckt dff D=a CLK=clk Q=r" + enable +
                     "\n.subckt lcell DATAA=a DATAB=b CIN=r SUMOUT=y\n.param LUT_MASK 0x3333333355555555\n");
        expect_sound_final_design(fit);
        EXPECT_EQ(fit.atom("r")->is_route_register(), enable.empty());
    }
}

TEST(ForcedDepopulation, LutramDataRegistersGoToTheirLutrams)
{
    TEST_FIT fit(".inputs clk ra wa d\n.outputs x y z w\n.subckt dff D=$true CLK=clk Q=tied\n" + lutram("tied", "x") +
                 latch("d", "shared") + lutram("shared", "y") + lutram("shared", "z") + ".names shared w\n0 1\n");
    const MSG_DEBUG_CAPTURE debug("FDRGN");
    ASSERT_TRUE(fit.run_to(FIT_STAGE::PLAN));
    EXPECT_TRUE(debug.contains("depoped 3 LUTRAM data in ff, and 0 user assignments"));
    const CDB_ATOM_NODE* tied = fit.atom("tied");
    EXPECT_TRUE(tied->is_route_register() && is_retimer_locked(tied));
    const CDB_ATOM_NODE* constant = tied->get_source_of(INPUT_PORT::D)->get_my_node();
    EXPECT_EQ(constant->get_string_hpath(), "tied~FITTER_INSERTED");
    EXPECT_EQ(constant->get_lutmask(), ~uint64_t{0});
    expect_sound_final_design(fit);

    for (const GID site :
         fit.chip().get_device().get_route_info().gids_at(*fit.chip().get_device().get_xy(tied->get_location_index())))
        if (fit.chip().get_device().get_route_info().is_lab_input_mux(site) && fit.chip().get_place_db().is_free(site))
            fit.atom("tied")->set_location_index(site);
    EXPECT_DEATH(FDRGN_EXPERT::get_expert()->check_lutram_data_hipis(), "is not placed in the closest leim hipi");
}

TEST(ForcedDepopulation, TakesAssignedRegistersOnGlobalClocksOnly)
{
    TEST_FIT fit(PIPELINE);
    fit.tcl(assign_to_fabric("r1") + assign_to_fabric("r2"));
    fit.begin();
    for (const char* name : {"r2", "r3"})
        fit.atom(name)->get_input_term_by_type(INPUT_PORT::CLK)->set_global(GLOBAL_TYPE::NOT_GLOBAL);
    EXPECT_FALSE(FDRGN_RETIMER::force_depop_ffs_for_hipi(fit.env()));
    EXPECT_EQ(fit.messages.count("FDRGN_CANNOT_DEPOP_HIPI_DUE_TO_GLOBAL"), 1);
    EXPECT_THAT(fabric_registers(), IsEmpty());

    place_mark_global_clocks();
    EXPECT_TRUE(FDRGN_RETIMER::force_depop_ffs_for_hipi(fit.env()));
    EXPECT_EQ(fabric_registers().size(), 2U);
    EXPECT_TRUE(fit.keeps_function());
}

TEST(ForcedDepopulation, RefusesARegisterThatTheFabricCannotHold)
{
    TEST_FIT fit(".inputs clk a e\n.outputs y\n.subckt dff D=a CLK=clk ENA=e Q=r\n" + latch("r", "y"));
    fit.tcl(assign_to_fabric("r"));
    EXPECT_FALSE(fit.run_to(FIT_STAGE::PLAN));
    EXPECT_TRUE(fit.messages.contains("Register r cannot be a Tessel-Register: it has a clock enable"));
}

TEST(HipiMerge, MergesEqualRegistersLevelByLevel)
{
    TEST_FIT fit(".inputs clk other a\n.outputs x y z locked apart\n" + fabric_latch("a", "first") +
                 fabric_latch("a", "second") + fabric_latch("a", "z") + fabric_latch("a", "locked") +
                 fabric_latch("a", "apart", "other") + fabric_latch("first", "x") + fabric_latch("second", "y"));
    fit.begin();
    set_retimer_locked(fit.atom("locked"));
    fit.atom("locked")->set_metadata(P2C_HIPI::KEY, P2C_HIPI::C2P);
    const CDB_ATOM_NODE* last = fit.atom("z");

    const MSG_DEBUG_CAPTURE debug("FDRGN");
    FDRGN_RETIMER::retimer_merge_hipis(fit.env());
    EXPECT_EQ(debug.text(), "Info: HIPI FF merge performed 4 checks and 3 merges\n");
    EXPECT_THAT(fabric_registers(), testing::AllOf(testing::SizeIs(4), testing::Contains(last)));
    EXPECT_TRUE(fit.keeps_function());
}

TEST(HipiMerge, NamesAFabricRegisterThatTheDesignLeftWithoutData)
{
    TEST_FIT fit(
        ".inputs clk a\n.outputs y\n.subckt dff CLK=clk Q=empty\n.param PHYS_IMPL 401\n.names empty a y\n11 1\n");
    EXPECT_FALSE(fit.run_to(FIT_STAGE::ROUTE));
    EXPECT_TRUE(
        fit.messages.contains("Tessel-Register empty has no driver, so there is no route on which to place it"));
}

TEST(HipiMerge, PassesOverAPlacedFabricRegisterThatLostItsData)
{
    TEST_FIT fit(".inputs clk a\n.outputs y\n" + fabric_latch("a", "r") + latch("r", "y"));
    ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
    CDB_ATOM_NODE* reg = fit.atom("r");
    ASSERT_TRUE(CUT_ATOM_UTIL::is_hipi_marked_reg(reg) && reg->is_placed());
    reg->get_input_term_by_type(INPUT_PORT::D)->disconnect_from_source();

    const MSG_DEBUG_CAPTURE debug("FDRGN");
    FDRGN_RETIMER::retimer_merge_hipis(fit.env());
    EXPECT_TRUE(debug.contains("Passing over the placed Tessel-Register r, which has no driver"));
    EXPECT_FALSE(fit.messages.contains("has no driver, so there is no route"));
}

TEST(DedicatedTransfers, StandNextToTheirBlocksToTheEnd)
{
    // Beside the register, the first block feeds an output directly.
    TEST_FIT fit(TRANSFERS + ".outputs from\n");
    fit.tcl(assign_p2c("p2c") + assign_c2p("out") + "set_assignment -to out TESSEL_REGISTER_DELAY_CHAIN DELAY_CHAIN_3");
    ASSERT_TRUE(fit.run_to(FIT_STAGE::PLAN));
    EXPECT_EQ(fit.atom("p2c")->get_metadata(P2C_HIPI::KEY), "P2C");
    EXPECT_EQ(fit.atom("c2p")->get_metadata(P2C_HIPI::KEY), "C2P");
    EXPECT_EQ(fit.atom("c2p")->get_parameter(ATOM_PARAMETER::PULSE_WIDTH), 4);
    EXPECT_TRUE(FDRGN_EXPERT::get_expert()->check_p2c2p_hipis());
    expect_sound_final_design(fit);
}

TEST(DedicatedTransfers, HoldTheirPinsInPlace)
{
    TEST_FIT fit(PIPELINE);
    fit.tcl(assign_p2c("r1") + assign_c2p("r3"));
    expect_sound_final_design(fit);
    ASSERT_EQ(fabric_registers().size(), 2U);

    // Any wire that the input buffer drives is as close as another.
    CDB_ATOM_NODE* reg = fit.atom("r1");
    const CDB_RE_ROUTING& routing = fit.chip().get_routing();
    const GID pin = routing.get_gid(routing.get_parent(routing.find(reg->get_location_index())));
    for (const GID sibling : routing.get_dygr_route_info().fanout_gids(pin)) {
        if (fit.chip().get_device().is_hipi_gid(sibling)) {
            reg->set_location_index(sibling);
            EXPECT_TRUE(FDRGN_EXPERT::get_expert()->check_p2c2p_hipis());
        }
    }
}

TEST(DedicatedTransfers, AreRefusedForAReason)
{
    const std::pair<std::string, const char*> cases[] = {
        {".subckt dff D=a CLK=clk ENA=a Q=r\n.names r y\n1 1\n", "secondary signal usage\n\tr\n"},
        {".subckt dff D=$false CLK=clk Q=r\n.subckt periphery D[0]=r CLK=clk Q[0]=y\n",
         "disconnected core register\n\tr\n"},
        {latch("a", "r") + ".subckt periphery D[0]=r D[1]=r CLK=clk Q[0]=y\n", "multiple fan-out on connection\n\tr\n"},
        {".subckt child i=a o=n\n.cname u\n" + latch("n", "r") +
             ".subckt periphery D[0]=r CLK=clk Q[0]=y\n.end\n.model child\n.inputs i\n.outputs o\n.names i o\n0 1\n",
         "partition boundary crossing\n\tr\n"},
    };
    for (const auto& [body, reason] : cases) {
        TEST_FIT fit(".model top\n.inputs clk a\n.outputs y\n" + body + ".end\n");
        fit.tcl(assign_c2p("r") + (body.starts_with(".subckt child") ? "set_assignment -to u PARTITION default" : ""));
        fit.begin();
        ASSERT_TRUE(place_periphery().ok());
        const MSG_DEBUG_CAPTURE debug("FDRGN");
        EXPECT_TRUE(FDRGN_RETIMER::dedicated_depop_repop_for_p2c2p_hipi(fit.env()));
        EXPECT_THAT(debug.text(), testing::HasSubstr(reason));
        EXPECT_THAT(fabric_registers(), IsEmpty());
    }
}

TEST(DedicatedTransfers, ConflictingAssignmentsStopAtTheErrorLimit)
{
    std::string blif = ".inputs clk r0\n.outputs r7\n";
    std::string script;
    for (int index = 1; index <= 7; ++index) {
        const std::string name = fmt::format("r{}", index);
        blif += latch(fmt::format("r{}", index - 1), name);
        script += assign_p2c(name) + assign_c2p(name);
    }
    TEST_FIT fit(blif);
    fit.tcl(script);
    EXPECT_FALSE(fit.run_to(FIT_STAGE::PLAN));
    EXPECT_EQ(fit.messages.count("FDRGN_FORCED_TESSEL_REGISTER_HAS_C2P_AND_P2C_CONSTRAINT"), 5);
}

TEST(DedicatedTransfers, ARegisterWithoutAPortIsPlacedLikeAnyOther)
{
    TEST_FIT fit(TRANSFERS);
    fit.tcl(assign_p2c("p2c"));
    fit.begin();
    ASSERT_TRUE(place_periphery().ok());
    FDRGN_DEDICATED_REPOPULATION_MANAGER manager(fit.env());
    ASSERT_TRUE(manager.depopulate());
    fit.atom("in")->set_location_index(GID::NONE);

    const MSG_DEBUG_CAPTURE debug("FDRGN");
    EXPECT_TRUE(manager.repopulate());
    EXPECT_TRUE(debug.contains("Ignoring P2C/C2P repopulation for TERM"));
    EXPECT_FALSE(is_transfer_register(fit.atom("p2c")) || is_retimer_locked(fit.atom("p2c")));
    fit.tcl("set_assignment -to p2c FORCE_TESSEL_REGISTER_FOR_PERIPHERY_CORE_TRANSFER OFF");
    expect_sound_final_design(fit);
}

TEST(DedicatedTransfers, AMemoryInterfaceRegisterMovesToItsPinIfTheFabricHasRegisters)
{
    for (const FAMILY family : {FAMILY::KR, FAMILY::VH_15}) {
        TEST_FIT fit(TRANSFERS + ".param IS_UIB_ESRAM 1\n", {.family = family});
        expect_sound_final_design(fit);
        EXPECT_EQ(fit.atom("c2p")->get_metadata(P2C_HIPI::KEY) == "UIB_ESRAM_C2P", family == FAMILY::KR);
        EXPECT_EQ(fit.atom("c2p")->is_route_register(), family == FAMILY::KR);
    }
}

} // namespace
