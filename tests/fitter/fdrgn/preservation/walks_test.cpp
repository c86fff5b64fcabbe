#include "fitter/fdrgn/preservation/walks.h"

#include "platform/core/debug_channel.h"
#include "tests/support/test_netlist.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace {

using testing::UnorderedElementsAre;

std::vector<std::string> names_in(const BBIC_ATOM_SET& atoms)
{
    std::vector<std::string> names;
    for (const CDB_ATOM_NODE* atom : atoms)
        names.push_back(atom->get_string_hpath());
    return names;
}

TEST(BBIC_WALKS, EachStrategyKeepsMore)
{
    const TEST_NETLIST design(R"(.inputs a
.names a first
0 1
.subckt dff D=first Q=wire
.param BYPASS 1
.names wire second
0 1
.subckt ram PORTADATAIN=second DATAOUT=word
.cname memory
.names word beyond
0 1)");
    BBIC_ATOM_SET ports, neighbours, cone, forward, backward;
    const MSG_DEBUG_CAPTURE debug("FDRGN");

    bbic_keep_ports_only(design.top(), ports);
    fdrgn_get_all_nodes_to_boundary_nodes(design.top(), neighbours);
    fdrgn_get_all_nodes_to_boundary_registers(design.top(), cone, forward, backward);

    EXPECT_THAT(names_in(ports), UnorderedElementsAre("a"));
    EXPECT_THAT(names_in(neighbours), UnorderedElementsAre("a", "first"));
    EXPECT_THAT(names_in(cone), UnorderedElementsAre("a", "first", "wire", "second", "memory"));
    EXPECT_THAT(names_in(forward), UnorderedElementsAre("memory"));
    EXPECT_TRUE(debug.contains(".... input port(a) led to 4 keep nodes"));
}

TEST(BBIC_WALKS, OnlyBackwardWalksFollowGlobalsAndOnlyHierarchicalOnesCrossBoundaries)
{
    const TEST_NETLIST design(".model top\n.inputs a\n.outputs z\n.subckt m i=a o=y\n.cname u\n.names y z\n0 1\n.end\n"
                              ".model m\n.inputs i\n.outputs o\n.names i o\n0 1\n.end",
                              {"u"});
    const CDB_ATOM_NETLIST* child = design.atom("u|o")->get_parent_netlist();
    design.iterm("z", INPUT_PORT::DATAA)->set_global(GLOBAL_TYPE::GLOBAL_CLOCK);
    const BBIC_ATOM_SETS none{{&design.top(), {}}, {child, {}}};

    BBIC_ATOM_SETS keep = none, boundary = none;
    EXPECT_EQ(bbic_walk_forward_hier(design.atom("a"), keep, boundary), 2);
    EXPECT_THAT(names_in(keep[child]), UnorderedElementsAre("u|o"));
    keep = none;
    EXPECT_EQ(bbic_walk_backward_hier(design.atom("z"), keep, boundary), 3);
    keep = none;
    bbic_walk_backward(design.atom("z"), keep[&design.top()], boundary[&design.top()]);
    EXPECT_THAT(names_in(keep[&design.top()]), UnorderedElementsAre("z", "u", "a"));
}

TEST(BBIC_WALKS, SurviveAVeryLongPath)
{
    constexpr int LENGTH = 200'000;
    TEST_NETLIST design(".inputs a");
    CDB_ATOM_OTERM* last = design.oterm("a");
    for (int count = 0; count < LENGTH; ++count) {
        CDB_ATOM_NODE* lut = design.top().create_node(ATOM_TYPE::LCELL_COMB, design.name("lut"));
        lut->create_input_term(INPUT_PORT::DATAA)->connect_to(last);
        last = lut->create_output_term(OUTPUT_PORT::COMBOUT);
    }
    BBIC_ATOM_SET keep, boundary;
    EXPECT_EQ(bbic_walk_forward(design.atom("a"), keep, boundary), LENGTH + 1);
}

TEST(BBIC_WALKS, ARegisterBorrowsFromEitherThresholdOnIfBothValuesAreSet)
{
    const std::pair<const char*, bool> cases[] = {
        {".param TIME_BORROW 200\n.param PULSE_WIDTH 0", true},
        {".param TIME_BORROW 0\n.param PULSE_WIDTH 2", true},
        {".param TIME_BORROW 199\n.param PULSE_WIDTH 1", false},
        {".param TIME_BORROW 500", false},
    };
    for (const auto& [parameters, borrows] : cases) {
        const TEST_NETLIST design(fmt::format(".inputs a clk\n.subckt dff D=a CLK=clk Q=q\n{}", parameters));
        EXPECT_EQ(bbic_is_borrowing_register(design.atom("q")), borrows) << parameters;
    }

    TEST_NETLIST bare(".inputs a");
    EXPECT_FALSE(bbic_is_output_io_register(bare.top().create_node(ATOM_TYPE::FF, bare.name("no_output"))));
}

TEST(BBIC_WALKS, GrowthStepsAddNoMoreThanTheyMust)
{
    const TEST_NETLIST design(R"(.inputs a
.subckt lcell DATAA=a COUT=c0
.subckt lcell DATAA=a CIN=c0 COUT=c1
.subckt lcell DATAA=a CIN=c1 COUT=c2
.subckt lcell DATAA=a CIN=c2 COUT=left
.subckt lcell DATAA=a CIN=c2 COUT=right)");
    BBIC_ATOM_SET keep;
    EXPECT_TRUE(bbic_keep_one_fanout(design.oterm("a"), keep));
    EXPECT_FALSE(bbic_keep_one_fanout(design.oterm("a"), keep));
    EXPECT_THAT(names_in(keep), UnorderedElementsAre("right"));

    keep.clear();
    EXPECT_TRUE(bbic_keep_chain_forward(keep, design.atom("c0")));
    EXPECT_THAT(names_in(keep), UnorderedElementsAre("c1", "c2"));
    EXPECT_FALSE(bbic_keep_chain_backward(keep, design.atom("left")));
    EXPECT_TRUE(bbic_keep_chain_backward(keep, design.atom("c1")));
}

} // namespace
