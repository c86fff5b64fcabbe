#include "platform/core/enums/part_trait.h"
#include "platform/timing/sta_reports.h"
#include "platform/timing/sta_time_borrowing.h"
#include "platform/timing/tdc_taint_manager.h"
#include "tests/platform/timing/timer_fixture.h"

#include <algorithm>

namespace {

using IN = INPUT_PORT;
using SLACK = std::optional<PICOSECONDS>;

constexpr TDB_CORNER SLOW = TDB_CORNER::SLOW_HOT;

// Unplaced at the slow hot corner: a wire takes 250, a register 110 with setup 40 and hold 170, and LUT inputs A and B
// 190 and 180. A clock reaches every register at the same time.
constexpr PICOSECONDS A_TO_Y = 110 + 250 + 190 + 250;
constexpr PICOSECONDS B_TO_Y = 110 + 250 + 180 + 250;
constexpr PICOSECONDS SETUP = 40;
constexpr PICOSECONDS HOLD = 170;

constexpr std::string_view MERGE = R"(
.inputs ca cb i
.outputs y
.latch i a re ca 0
.latch i b re cb 0
.names a b n
11 1
.latch n y re ca 0
)";

class SLACKS : public TIMER_FIXTURE {
protected:
    static SLACK setup(const CDB_ATOM_ITERM* iterm)
    {
        return STA_SLACK_CALCULATOR().get_worst_slack(iterm, STA_SCOPE::setup(SLOW));
    }
    static SLACK hold(const CDB_ATOM_ITERM* iterm)
    {
        return STA_SLACK_CALCULATOR().get_worst_slack(iterm, STA_SCOPE::hold(SLOW));
    }
    static SDC_CONSTRAINTS two_clocks() { return {.clocks = {{"ca", 2000, port("ca")}, {"cb", 3000, port("cb")}}}; }
};

TEST_F(SLACKS, each_constraint_moves_the_paths_that_it_names)
{
    struct CASE {
        const char* name;
        std::function<void(SDC_CONSTRAINTS&)> edit;
        std::array<SLACK, 4> setup_a_hold_a_setup_b_hold_b;
    };
    // The edges of a 3 ns and a 2 ns clock come as near as 1 ns.
    const SLACK sa = 2000 - A_TO_Y - SETUP, ha = A_TO_Y - HOLD, sb = 1000 - B_TO_Y - SETUP, hb = B_TO_Y - HOLD, none;
    const std::vector<CASE> cases{
        {"plain", [](auto&) {}, {sa, ha, sb, hb}},
        {"default clocks", [](auto& c) { c.clocks.clear(); }, {*sa + 8000, ha, *sb + 9000, hb}},
        {"unclocked source", [](auto& c) { c.clocks.pop_back(); }, {sa, ha, none, none}},
        {"shifted edge", [](auto& c) { c.clocks[1].rise = 300; }, {sa, ha, *sb - 300, *hb + 300}},
        {"clock latency",
         [](auto& c) {
             c.latencies = {{clock("cb"), 70}};
         },
         {sa, ha, *sb - 70, *hb + 70}},
        {"register latency",
         [](auto& c) {
             c.latencies = {{cell("y"), 70}};
         },
         {*sa + 70, *ha - 70, *sb + 70, *hb - 70}},
        {"uncertainty",
         [](auto& c) {
             c.uncertainties = {{clock("cb"), clock("ca"), 5, {}}, {{}, clock("ca"), 30, 20}};
         },
         {*sa - 30, *ha - 20, *sb - 5, *hb - 20}},
        {"false clock", [](auto& c) { c.exceptions = {{.from = {{"cb"}}}}; }, {sa, ha, none, none}},
        {"false hold",
         [](auto& c) { c.exceptions = {{.from = cell("a"), .to = cell("y"), .cuts_setup = false}}; },
         {sa, none, sb, hb}},
        {"false through",
         [](auto& c) { c.exceptions = {{.from = cell("b"), .through = cell("?")}}; },
         {sa, ha, none, none}},
        {"false port of the register's name", [](auto& c) { c.exceptions = {{.to = port("y")}}; }, {sa, ha, sb, hb}},
        {"minimum delay",
         [](auto& c) { c.exceptions = {{.from = cell("b"), .min_delay = 900}}; },
         {sa, ha, sb, *hb - 900}},
        {"false before minimum",
         [](auto& c) {
             c.exceptions = {{.from = cell("b")}, {.to = cell("y"), .min_delay = 9}};
         },
         {sa, *ha - 9, none, none}},
    };
    TEST_CHIP design(MERGE);
    const CDB_ATOM_ITERM* a = design.iterm("n", IN::DATAA);
    const CDB_ATOM_ITERM* b = design.iterm("n", IN::DATAB);
    for (const CASE& each : cases) {
        SDC_CONSTRAINTS constraints = two_clocks();
        each.edit(constraints);
        constrain(constraints);
        EXPECT_EQ((std::array{setup(a), hold(a), setup(b), hold(b)}), each.setup_a_hold_a_setup_b_hold_b) << each.name;
    }
}

TEST_F(SLACKS, an_edge_has_one_slack_for_each_check_corner_and_clock_pair)
{
    TEST_CHIP design(MERGE);
    constrain(two_clocks());
    const TDB_EDGE* edge = timer().get_ic_edge_to_iterm(design.iterm("y", IN::D));
    std::map<STA_CHECK, int> visits;
    STA_SLACK_CALCULATOR().iterate_over_edge_slacks(edge, {}, [&](const STA_SLACK& slack) { ++visits[slack.check]; });
    EXPECT_EQ(visits, (std::map<STA_CHECK, int>{{STA_CHECK::SETUP, 2 * 2}, {STA_CHECK::HOLD, 2 * 4}}));

    const STA_WNS_MAP domains{{{1, 1}, 2000 - A_TO_Y - SETUP}, {{2, 1}, 1000 - B_TO_Y - SETUP}};
    EXPECT_EQ(sta_get_wns_map(), domains);
    EXPECT_EQ(sta_get_node_wns_map(edge->get_dst_node()), domains);
    TDB_MANAGER::get()->change_corner(TDB_CORNER::FAST_COLD);
    EXPECT_LT(sta_get_node_worst_hold_slack(edge->get_dst_node()), B_TO_Y - HOLD);
    EXPECT_EQ(sta_get_node_worst_hold_slack(timer().get_keeper(design.atom("a"))), TIME_NO_REQUIREMENT);
}

TEST_F(SLACKS, ports_are_checked_only_for_the_bounds_that_they_have)
{
    TEST_CHIP design(".inputs i\n.outputs o\n.names i o\n1 1");
    const CDB_ATOM_ITERM* input = design.iterm("o", IN::DATAA);
    const PICOSECONDS delay = 50 + 300 + 250 + 190 + 250 + 460 + 50;
    EXPECT_EQ(STA_SLACK_CALCULATOR().get_summary({}).worst_slack, std::nullopt);

    constrain({.clocks = {{"v", 5000}},
               .input_delays = {{port("i"), "v", 100, 400}},
               .output_delays = {{port("o"), "v", {}, 700}}});
    EXPECT_EQ(setup(input), 5000 - 400 - delay - 700);
    EXPECT_EQ(hold(input), std::nullopt);

    constrain({.exceptions = {{port("i"), port("o"), {}, 2000}}});
    EXPECT_EQ(setup(input), std::nullopt);
    EXPECT_EQ(hold(input), delay - 2000);
    design.atom("i~pad")->set_parameter(ATOM_PARAMETER::INPUT_DELAY_CHAIN, 4);
    EXPECT_EQ(hold(input), delay + 100 - 2000);
}

TEST_F(SLACKS, cells_are_timed_by_what_they_do)
{
    struct CASE {
        const char* name;
        std::string_view logic; ///< From the register a to the register y.
        STA_CHECK check;
        SLACK slack;
    };
    constexpr PICOSECONDS DIRECT = 10'000 - 110 - 250 - SETUP;
    const std::vector<CASE> cases{
        {"inverted clock", ".subckt dff D=a !CLK=clk Q=y", STA_CHECK::SETUP, DIRECT - 5000},
        {"clock inverter", ".names clk c\n0 1\n.latch a y re c 0", STA_CHECK::SETUP, DIRECT - 5000 + 250 + 190},
        {"clock gate", ".subckt clock_gate INCLK=clk ENA=a OUTCLK=c\n.latch a y re c 0", STA_CHECK::SETUP,
         DIRECT + 680},
        {"enable", ".subckt dff D=i ENA=a CLK=clk Q=y", STA_CHECK::SETUP, DIRECT},
        {"clear is no setup", ".subckt dff D=i CLRN=a CLK=clk Q=y", STA_CHECK::SETUP, std::nullopt},
        {"clear", ".subckt dff D=i CLRN=a CLK=clk Q=y", STA_CHECK::RECOVERY, DIRECT},
        {"bypass", ".subckt dff D=a CLK=clk Q=w\n.param BYPASS 1\n.latch w y re clk 0", STA_CHECK::SETUP, DIRECT - 290},
        {"read port", ".subckt lutram RADDR[0]=a CLK=clk DATAOUT=w\n.latch w y re clk 0", STA_CHECK::SETUP,
         DIRECT - 510},
        {"one multiplier into the other", ".subckt mac AX[0]=a RESULTA[0]=v BX[0]=v RESULTB[0]=w\n.latch w y re clk 0",
         STA_CHECK::SETUP, DIRECT - 2 * (1900 + 250)},
        {"operand register on its own clock",
         ".subckt mac AX[0]=a CLK[0]=clk !CLK[1]=clk RESULTA[0]=y\n.param DSP_AX_CLOCK 2", STA_CHECK::SETUP,
         DIRECT - 5000 + SETUP - 160},
        {"operand register read at its output",
         ".subckt mac AX[0]=a CLK[0]=clk !CLK[1]=clk AXREG[0]=w\n.param DSP_AX_CLOCK 2\n.latch w y re clk 0",
         STA_CHECK::SETUP, DIRECT + 110 - 5000 - 1500},
        {"loop", ".names a w w\n11 1\n.latch w y re clk 0", STA_CHECK::SETUP, DIRECT - 440},
    };
    for (const CASE& each : cases) {
        TEST_CHIP design(".inputs clk i\n.outputs y\n.latch i a re clk 0\n" + std::string(each.logic));
        EXPECT_EQ(STA_SLACK_CALCULATOR().get_summary(STA_SCOPE::only(each.check, SLOW)).worst_slack, each.slack)
            << each.name;
    }
}

TEST_F(SLACKS, overrides_hold_until_they_are_cleared)
{
    TEST_CHIP design(MERGE);
    const CDB_ATOM_ITERM* input = design.iterm("y", IN::D);
    const SLACK before = setup(input);
    timer().set_4_delays(timer().get_ic_edge_to_iterm(input), {50, 50, 50, 50});
    timer().set_4_delays(timer().get_keeper(design.atom("y"))->get_clock_edge(), {7, 7, 7, 7});
    design.atom("y")->set_parameter(ATOM_PARAMETER::POWERS_UP_HIGH, 1);
    EXPECT_EQ(setup(input), *before + 200 + 7);
    timer().clear_delay_overrides();
    EXPECT_EQ(setup(input), before);
}

constexpr std::string_view PIPELINE = R"(
.inputs clk i
.outputs y
.latch i a re clk 0
.names a n
0 1
.subckt dff D=n CLK=clk Q=h
.param PHYS_IMPL 401
.latch h y re clk 0
)";

TEST_F(SLACKS, a_pulse_lends_setup_time_and_costs_hold_time)
{
    TEST_CHIP design(PIPELINE, {.traits = {{{TRAIT_KIND::PART, enum_number(PART_TRAIT::THREE_PULSE_WIDTHS)}, true}}});
    CDB_ATOM_NODE* pulsed = design.atom("h");
    const CDB_ATOM_ITERM* before = design.iterm("h", IN::D);
    const CDB_ATOM_ITERM* after = design.iterm("y", IN::D);
    constrain({.clocks = {{"clk", 110 + 250 + 190 + 125 + 25 - 120, port("clk")}}});
    ASSERT_EQ(setup(before), -120);
    const PICOSECONDS slack_after = *setup(after);
    const PICOSECONDS hold_before = *hold(before);

    pulsed->set_parameter(ATOM_PARAMETER::PULSE_WIDTH, 2);
    EXPECT_EQ(hold(before), hold_before - 44);
    sta_compute_optimal_time_borrowing();
    EXPECT_EQ(setup(before), 0);
    EXPECT_EQ(setup(after), slack_after - 120);
    EXPECT_EQ(pulsed->get_parameter(ATOM_PARAMETER::TIME_BORROW), 120);

    pulsed->set_parameter(ATOM_PARAMETER::PULSE_WIDTH, 0);
    EXPECT_EQ(setup(before), -120 + 97);
    EXPECT_TRUE(sta_clip_borrow(pulsed, SLOW));
    EXPECT_FALSE(sta_clip_borrow(pulsed, SLOW));
    EXPECT_EQ(TDB_MANAGER::get()->get_borrow_db().at(pulsed->get_id())[index_of(SLOW)], 97);
    EXPECT_EQ(pulsed->get_parameter(ATOM_PARAMETER::TIME_BORROW),
              std::ranges::max(TDB_MANAGER::get()->get_borrow_db().at(pulsed->get_id())));
    sta_create_empty_borrow_db();
    EXPECT_EQ(pulsed->get_parameter(ATOM_PARAMETER::TIME_BORROW), 0);
    EXPECT_TRUE(pulsed->has_parameter(ATOM_PARAMETER::PULSE_WIDTH));
    TDB_MANAGER::get()->set_borrow_mode(STA_BORROW_MODE::BORROW_OFF);
    EXPECT_EQ(setup(before), -120);
}

TEST_F(SLACKS, a_delay_chain_slows_the_output_of_a_fabric_register)
{
    TEST_CHIP design(PIPELINE, {.family = FAMILY::QZ});
    const PICOSECONDS before = *hold(design.iterm("y", IN::D));
    for (const auto& [level, delay] : {std::pair(1, 100), std::pair(2, 225), std::pair(4, 400)}) {
        design.atom("h")->set_parameter(ATOM_PARAMETER::PULSE_WIDTH, level);
        EXPECT_EQ(hold(design.iterm("y", IN::D)), before + delay);
    }
}

TEST_F(SLACKS, a_reported_path_adds_up_to_its_slack)
{
    TEST_CHIP design(two_clock_blif({}));
    design.fit();
    constrain({.latencies = {{cell("r1"), 90}},
               .uncertainties = {{{}, {}, 11, 13}},
               .input_delays = {{port("i*"), "clk", 100, 300}},
               .output_delays = {{port("o*"), "clkb", 50, 200}},
               .exceptions = {{.from = cell("r2"), .through = cell("n1*")}}});
    for (const STA_SCOPE scope : {STA_SCOPE::setup(), STA_SCOPE::hold()}) {
        const std::vector<STA_PATH> paths = sta_find_worst_paths(timer(), scope, SIZE_MAX);
        const STA_SUMMARY summary = STA_SLACK_CALCULATOR().get_summary(scope);
        ASSERT_EQ(std::ssize(paths), summary.endpoints);
        EXPECT_EQ(paths.front().slack.slack, summary.worst_slack);
        for (const STA_PATH& path : paths) {
            const PICOSECONDS late_by =
                path.launch_time + path.get_data_delay() - path.capture_time - path.relationship;
            EXPECT_EQ(path.slack.slack, (path.slack.is_long_path_analysis() ? -late_by : late_by) - path.check_time);
        }
    }
}

TEST_F(SLACKS, a_report_lists_each_routing_element_of_a_path_once)
{
    TEST_CHIP design(PIPELINE);
    design.fit();
    const STA_PATH_STYLE style{.detail = STA_PATH_STYLE::DETAIL::PATH_ONLY, .shows_routing = true};
    const auto report = sta_report_paths(timer(), sta_find_worst_paths(timer(), STA_SCOPE::setup(), 2), style, "Paths");
    size_t listed = 0;
    for (const auto& table : dynamic_cast<const RDB_FOLDER_OBJECT&>(*report).get_objects())
        for (const RDB_ROW& row : dynamic_cast<const RDB_TABLE_OBJECT&>(*table).get_rows())
            listed += row[2] == "RE" ? 1 : 0;

    // The second route runs through the fabric register, so each of the two paths has a part of it.
    const auto elements_to = [&](const CDB_ATOM_ITERM* sink) {
        return design.routing().path_to(design.routing().find(sink)).size() - 2;
    };
    EXPECT_EQ(listed, elements_to(design.iterm("n", IN::DATAA)) + elements_to(design.iterm("y", IN::D)));
}

TEST_F(SLACKS, a_register_that_waits_for_a_site_has_the_clock_of_the_routed_ones)
{
    TEST_CHIP design(PIPELINE);
    design.place();
    design.route({.place_fabric_registers = false});
    const auto clock_delay = [&](const char* name) {
        return timer().get_ic_edge_to_iterm(design.iterm(name, IN::CLK))->get_delay(SLOW);
    };
    EXPECT_THAT(clock_delay("h"), testing::AnyOf(clock_delay("a"), clock_delay("y")));
}

TEST_F(SLACKS, netlist_and_placement_taint_but_routing_does_not)
{
    TDC_ATOM_NETLIST_TAINT_MANAGER& taints = *tdc_get_atom_netlist_taint_manager();
    TEST_CHIP design(MERGE);
    EXPECT_TRUE(taints.is_whole_netlist_tainted());
    design.place();
    taints.indicate_tdc_reflects_atom_netlist_exactly();
    design.route();
    EXPECT_TRUE(taints.tdc_reflects_atom_netlist_exactly());
    design.atom("a")->set_location_index(GID::NONE);
    design.iterm("n", IN::DATAB)->set_vcc();
    EXPECT_EQ(taints.get_set_of_tainted_atom_ids(), (std::set{design.atom("a")->get_id(), design.atom("n")->get_id()}));
}

} // namespace
