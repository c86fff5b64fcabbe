#include "platform/core/random.h"
#include "platform/netlist/blif_writer.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/netlist/cut_lcell_util.h"
#include "platform/netlist/io_insertion.h"
#include "platform/netlist/vlgo_netlist_writer.h"
#include "tests/support/simulator.h"
#include "tests/support/test_netlist.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <cstdlib>

namespace {

using testing::HasSubstr;

/// Random nets, inversions and ties. BLIF can only show a clear that lasts over a clock edge, so a cell that is
/// `cleared` has a clock that always runs.
std::string random_inputs(const CDB_ATOM_DEFINITION& kind, const std::vector<std::string>& nets, bool cleared,
                          GEN_RANDOM& random)
{
    const char* const clocks[] = {"clk", "gated", "pulsed"};
    std::string text;
    for (const CDB_INPUT_DEFINITION& port : kind.inputs) {
        std::string net = random.chance(0.65) ? random.pick(nets) : "";
        if (port.role == CDB_PORT_ROLE::CLOCK)
            net = cleared ? "buffered" : random.pick(clocks);
        if (port.role == CDB_PORT_ROLE::ASYNC_CLEAR)
            net = cleared ? "reset" : "";
        if (!net.empty())
            text += fmt::format(" {}{}={}", random.chance(0.25) ? "!" : "", port.name, net);
    }
    return text;
}

/// Cells of every kind. Every net is an output.
std::string random_cells(uint64_t seed)
{
    GEN_RANDOM random(seed);
    std::vector<std::string> nets{"a", "b", "c", "d", "$true", "$false"};
    const char* const models[] = {"lcell", "lcell", "logic_module", "dff", "dff", "lutram", "ram", "periphery"};
    std::string text = ".inputs clk reset a b c d\n"
                       ".subckt pll INCLK=clk OUTCLK=locked\n.subckt clock_buffer INCLK=locked OUTCLK=buffered\n"
                       ".subckt clock_gate INCLK=buffered ENA=d OUTCLK=gated\n"
                       ".subckt clock_pulse DIRECT_IN=gated DELAY_IN=gated PULSE=pulsed\n";
    for (int cell = 0; cell < 30; ++cell) {
        const CDB_ATOM_DEFINITION& kind = *CDB_ATOM_DEFINITION::find_by_model_name(random.pick(models));
        const bool cleared = random.chance(0.4);
        text += fmt::format(".subckt {}{}", kind.model_name, random_inputs(kind, nets, cleared, random));
        const size_t first_output = nets.size();
        for (const CDB_OUTPUT_DEFINITION& port : kind.outputs)
            text += fmt::format(" {}={}", port.name, nets.emplace_back(fmt::format("n{}", nets.size())));
        text += fmt::format("\n.outputs {}\n", fmt::join(std::span(nets).subspan(first_output), " "));

        if (kind.find_parameter(ATOM_PARAMETER::LUT_MASK))
            text += fmt::format(".param LUT_MASK {:#x}\n", random.next());
        if (kind.type == ATOM_TYPE::FF)
            text += fmt::format(".param BYPASS {:d}\n.param POWERS_UP_HIGH {:d}\n", random.chance(0.3),
                                !cleared && random.chance(0.5));
        if (kind.find_output_port(OUTPUT_PORT::RAM_DATA_OUT))
            text += fmt::format(".param CONTENTS {:x}\n", random.below(1U << 31));
    }
    return text;
}

TEST(BlifWriter, KeepsTheBehaviourOfEveryKindOfCell)
{
    for (uint64_t seed = 1; seed <= 25; ++seed) {
        const TEST_NETLIST design(random_cells(seed));
        const SIMULATOR original(design.top());
        cdb_insert_io_atoms(design.top());
        const std::string written = blif_write_text(design.top());

        EXPECT_THAT(written, testing::Not(testing::ContainsRegex("subckt (lcell|logic_module|dff|pll)")));
        EXPECT_TRUE(same_behaviour(original, TEST_NETLIST(written).top(), 100)) << "seed " << seed;
    }
}

TEST(BlifWriter, PortsKeepTheirNamesWhenTheirDriversChange)
{
    TEST_NETLIST design(".inputs clk a\n.outputs q r a k\n.latch a q re clk\n.latch q r re clk\n.names k");
    design.output_port("q")->iterms().front()->connect_to(design.oterm("r"));
    design.output_port("r")->iterms().front()->set_invert(true);
    design.output_port("k")->iterms().front()->set_vcc();
    design.atom("k")->set_instance_name(design.name("odd #name\\"));

    EXPECT_EQ(cdb_insert_io_atoms(design.top()), 6);
    EXPECT_EQ(cdb_insert_io_atoms(design.top()), 0);
    EXPECT_TRUE(CUT_UTIL::check_duplicate_atom_names(&design.top()));
    EXPECT_EQ(CUT_ATOM_IO::get_output_buffer(design.atom("q~pad")), design.atom("q~output"));
    EXPECT_EQ(design.atom("q")->get_source_of(INPUT_PORT::D), design.oterm("a~input"));
    EXPECT_TRUE(same_behaviour(design.top(), TEST_NETLIST(blif_write_text(design.top())).top()));
}

TEST(BlifWriter, VirtualCellsAreThePorts)
{
    TEST_NETLIST design(".inputs clk a\n.outputs q\n.latch y q re clk\n.names a source y\n11 1\n"
                        ".names source\n.names q sink\n0 1");
    CDB_ATOM_NODE* input = CUT_LCELL_UTIL::create_gnd_lcell_atom(&design.top(), design.name("a"));
    design.iterm("y", INPUT_PORT::DATAA)->connect_to(input->get_single_oterm());
    input->create_input_term(INPUT_PORT::DATAA)->connect_to(design.oterm("a"));
    CDB_ATOM_NODE* output = CUT_LCELL_UTIL::create_wire_lcell_atom(&design.top(), design.name("q"));
    output->iterms().front()->connect_to(design.oterm("q"));
    design.output_port("q")->iterms().front()->connect_to(output->get_single_oterm());
    for (CDB_ATOM_NODE* cell : {input, output, design.atom("source"), design.atom("sink")})
        cell->set_bit(ATOM_BIT::VIRTUAL_IO);

    const std::string written = blif_write_text(design.top());
    const TEST_NETLIST expected(".inputs clk a source\n.outputs q sink\n.latch y q re clk\n"
                                ".names a source y\n11 1\n.names q sink\n0 1");
    EXPECT_TRUE(same_behaviour(expected.top(), TEST_NETLIST(written).top())) << written;
    EXPECT_THAT(written, HasSubstr(".latch y q re clk 0"));
}

TEST(BlifWriter, AbcProvesEachBenchmarkUnchanged)
{
    if (!find_benchmark("b13") || std::system("command -v berkeley-abc >/dev/null") != 0)
        GTEST_SKIP() << "needs the benchmark circuits and berkeley-abc";
    for (const auto& entry : std::filesystem::directory_iterator(find_benchmark("b13")->parent_path())) {
        if (entry.path().extension() != ".blif")
            continue;
        HDB_INSTANCE_NAME root;
        const BLIF_DESIGN design = blif_read_file(entry.path(), &root);
        cdb_insert_io_atoms(*design.top);
        fio_write_file("original.blif", fio_read_file(entry.path()));
        blif_write_file("written.blif", *design.top);

        ASSERT_EQ(std::system("berkeley-abc -q 'cec original.blif written.blif' >verdict 2>&1"), 0);
        EXPECT_THAT(fio_read_file("verdict"), HasSubstr("Networks are equivalent")) << entry.path();
        EXPECT_THAT(fio_read_file("verdict"), testing::Not(HasSubstr("Warning"))) << entry.path();
    }
}

TEST(VerilogWriter, WritesEscapedNamesBusesAndParameters)
{
    const TEST_NETLIST design(".inputs clk a[0]\n.outputs y\n.names a[0] m y\n11 1\n"
                              ".subckt periphery !CLK=clk D[1]=a[0] Q[1]=m\n.param IS_UIB_ESRAM 1");
    VLGO_NETLIST_WRITER::write(design.top(), "out", "chip");
    EXPECT_EQ(fio_read_file("out/chip.vo"), R"(module \chip (
    input \clk ,
    input \a[0] ,
    output \y 
);

wire \y~1 ;
wire \m ;

vormlin_lcell_comb #(.LUT_MASK(64'h1111111111111111)) \y~I (.dataa(\a[0] ), .datab(\m ), .combout(\y~1 ));
wire \unused ;
vormlin_periphery_block #(.IS_UIB_ESRAM(1)) \m~I (.d({1'b0, 1'b0, 1'b0, 1'b0, 1'b0, 1'b0, \a[0] , 1'b0}), .clk(~\clk ), .q({\m , \unused }));
assign \y = \y~1 ;

endmodule
)");
}

} // namespace
