#include "platform/core/random.h"
#include "platform/core/user_error.h"
#include "platform/netlist/blif_writer.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/register_marks.h"
#include "tests/support/simulator.h"
#include "tests/support/test_netlist.h"

#include <gmock/gmock.h>

namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

constexpr std::string_view HIERARCHY = R"(.model top
.inputs a b
.outputs y z pass
.subckt pair i=a j=b o=y p=z
.cname u
.subckt through w=b w=pass
.end
.model pair
.inputs i j
.outputs o p unused
.subckt delay d=i q=t
.cname v
.names t j o
01 1
10 1
.subckt delay d=o q=p
.names unused
.end
.model delay
.inputs d
.outputs q
.latch d q 1
.end
.model through
.inputs w
.outputs w
.end
)";

std::string error_of(std::string_view text)
{
    HDB_INSTANCE_NAME root;
    try {
        blif_write_text(*blif_read_text(text, "bad.blif", &root, {"u"}).top);
    } catch (const USER_ERROR& error) {
        return error.what();
    }
    return "";
}

TEST(BlifReader, CoversBecomeMasks)
{
    const std::pair<const char*, uint64_t> cases[] = {
        {".names a b y\n11 1", 0x1111111111111111},
        {".names a b y\n11 0", 0xEEEEEEEEEEEEEEEE},
        {".names a b y\n1- 1\n-0 1", 0xDDDDDDDDDDDDDDDD},
        {".names a a a a a b y\n-----1 1", 0x00000000FFFFFFFF},
        {".names y", 0},
        {".names y\n0", 0},
        {".names y\n1", 0xFFFFFFFFFFFFFFFF},
        {".conn b y", 0x5555555555555555},
        {".names a \\\r\n  b y # and\r\n\r\n11\t1\r\n.cname ignored\n.area 3\n.exdc\n.names y\n1", 0x1111111111111111},
    };
    for (const auto& [logic, mask] : cases)
        EXPECT_EQ(TEST_NETLIST(".inputs a b\n.outputs y\n"s + logic).atom("y")->get_lutmask(), mask) << logic;
}

TEST(BlifReader, LatchesKeepTheirClockEdgeAndPowerUp)
{
    const std::tuple<const char*, const char*, bool, int> cases[] = {
        {"re clock 0", "clock", false, 0}, {"fe clock 1", "clock", true, 1}, {"re clock", "clock", false, 0},
        {"re extra 2", "extra", false, 0}, {"", "clock_1", false, 0},        {"1", "clock_1", false, 1},
        {"fe NIL 3", "clock_1", true, 0},
    };
    for (const auto& [control, clock, is_falling, power_up] : cases) {
        SCOPED_TRACE(control);
        const TEST_NETLIST design(".inputs d clock\n.clock clock extra\n.outputs q\n.latch d q "s + control);
        const CDB_SIGNAL signal = design.iterm("q", INPUT_PORT::CLK)->get_signal();
        EXPECT_EQ(signal.source->get_string_hpath(), clock);
        EXPECT_EQ(signal.inverted, is_falling);
        EXPECT_EQ(design.atom("q")->get_parameter(ATOM_PARAMETER::POWERS_UP_HIGH), power_up);

        const std::string written = blif_write_text(design.top());
        EXPECT_THAT(written, HasSubstr(".inputs d clock\n"));
        EXPECT_TRUE(same_behaviour(design.top(), TEST_NETLIST(written).top()));
    }
}

TEST(BlifReader, PartitionsChangeNeitherNamesNorLogic)
{
    const TEST_NETLIST flat(HIERARCHY);
    const TEST_NETLIST split(HIERARCHY, {"u", "u|v", "through_0", "no_such_instance"});
    EXPECT_TRUE(same_behaviour(flat.top(), split.top()));
    EXPECT_EQ(flat.top().size(CDB_TRAVERSE::HIERARCHICAL), flat.top().size(CDB_TRAVERSE::LOCAL));

    for (const TEST_NETLIST* design : {&flat, &split}) {
        EXPECT_EQ(design->iterm("u|o", INPUT_PORT::DATAA)->get_source(), design->oterm("u|v|q"));
        EXPECT_EQ(design->output_port("z")->get_source_of(INPUT_PORT::D), design->oterm("u|delay_0|q"));
        EXPECT_THAT(design->oterm("a")->fanout(), ElementsAre(design->iterm("u|v|q", INPUT_PORT::D)));
    }
    EXPECT_EQ(split.atom("u|v|q")->get_parent_netlist()->get_parent_blackbox(), split.atom("u|v"));
    EXPECT_EQ(split.iterm("u|o", INPUT_PORT::DATAB)->get_source(CDB_TRAVERSE::LOCAL), split.oterm("u|j"));
    EXPECT_TRUE(split.atom("u|o~port")->is_output_port());
}

TEST(BlifReader, ReservedModelsTakePinsParametersAndAttributes)
{
    const TEST_NETLIST design(R"(.inputs clk a
.subckt dff d=a CLK=clk !ENA=a !SCLR=$true Q=q
.param PHYS_IMPL 401
.attr MARK yes
.attr RETIMER_NO_TOUCH LOCKED
.attr USE_WIRELUT 1
.subckt lutram RADDR[3]=q DATAOUT=m
.param CONTENTS 0xF0
.subckt lcell DATAG=a SUMOUT=s COUT=c
.cname adder
.param lut_mask 0xFFFF0000FFFF0001
.end
.model dff
.blackbox)");
    EXPECT_TRUE(design.iterm("q", INPUT_PORT::ENA)->is_inverted());
    EXPECT_TRUE(design.iterm("q", INPUT_PORT::SCLR)->is_gnd());
    EXPECT_TRUE(design.atom("q")->is_route_register());
    EXPECT_EQ(design.atom("q")->get_metadata("MARK"), "yes");
    EXPECT_EQ(design.atom("q")->get_metadata("USE_WIRELUT"), "1");
    EXPECT_TRUE(is_retimer_locked(design.atom("q")));
    EXPECT_EQ(design.atom("m")->get_source_of(INPUT_PORT::RAM_READ_ADDRESS, 3), design.oterm("q"));
    EXPECT_EQ(design.atom("m")->get_metadata(CDB_CONTENTS_KEY), "F0");
    EXPECT_EQ(design.oterm("c")->get_my_node(), design.atom("adder"));
    EXPECT_EQ(design.atom("adder")->get_lutmask(), 0xFFFF0000FFFF0001);
    EXPECT_TRUE(design.atom("adder")->test_bit(ATOM_BIT::EXTENDED_LUT));
}

TEST(BlifReader, NamesTheLineOfEachFault)
{
    const std::string sub = "\n.end\n.model m\n.inputs i\n.outputs o\n.conn i o";
    const std::tuple<std::string, int, const char*> cases[] = {
        {".names a b y\n11 1", 4, "\"b\" is not driven"},
        {".names a z", 3, "\"y\" is not driven"},
        {".latch a y re clk", 4, "\"clk\" is not driven"},
        {".names y\n.latch a y", 5, "driven twice: here and on line 4"},
        {".names y\n.names a", 5, "driven twice: here and on line 2"},
        {".inputs a", 4, "listed twice"},
        {".inputs u||b", 4, "empty level"},
        {".names a a a a \\\n a a a y", 4, "7 inputs"},
        {".names a y\n11 1", 5, "cover row"},
        {".names a y\nx 1", 5, "cover row"},
        {".names a y\n1", 5, "cover row"},
        {".names a y\n1 1\n0 0", 6, "both"},
        {"1 1", 4, "expected a statement"},
        {".names y\n\x7F\x45LF\x02\x01\x00"s, 5, "not a text file"},
        {".names " + std::string(5000, '|'), 4, "longer than"},
        {".latch a", 4, "expected .latch"},
        {".latch a y ah a", 4, "edge-triggered"},
        {".latch a y re a 4", 4, "power-up"},
        {".gate and2 a=a O=y", 4, "not supported"},
        {".cname x", 4, "no cell"},
        {".subckt nothing o=y", 4, "unknown model"},
        {".subckt top a=a y=y", 4, "recursive"},
        {".subckt m i=a o=y" + sub + "\n.subckt top a=i", 10, "recursive"},
        {".subckt m i=a x=y" + sub, 4, "no port \"x\""},
        {".subckt m o=y" + sub, 4, "not connected"},
        {".subckt m i=a o=y" + sub + "\n.end\n.model m", 11, "defined twice"},
        {".subckt m i=a o=y\n.cname u\n.names u|o" + sub, 6, "named \"u|o\""},
        {".subckt dff Q", 4, "PORT=NET"},
        {".subckt dff D=a D=a Q=y", 4, "connected twice"},
        {".subckt lutram RADDR[5]=a DATAOUT=y", 4, "no port"},
        {".subckt dff Q=y\n.param SLEW_RATE 1", 5, "no parameter"},
        {".subckt dff Q=y\n.param PHYS_IMPL 393", 5, "not a value"},
        {".subckt ram DATAOUT=y\n.param CONTENTS xyz", 5, "hexadecimal"},
        {".subckt dff D=a Q=y\n.attr P2C_HIPI C2P", 5, "P2C_HIPI is a mark that only the fitter sets"},
        {".subckt lcell DATAA=a COMBOUT=y\n.attr RETIMED 1", 5, "RETIMED is a mark that only the fitter sets"},
        {".subckt clock_gate INCLK=a OUTCLK=y\n.attr SECTOR_LEVEL_CLK_GATE_GROUP 7", 5,
         "SECTOR_LEVEL_CLK_GATE_GROUP is a mark that only the fitter sets"},
        {".subckt clock_gate INCLK=a OUTCLK=y\n.attr SECTOR_LEVEL_CLK_GATE ORIGINAL", 5,
         "SECTOR_LEVEL_CLK_GATE is a mark"},
        {".subckt lcell DATAA=a COMBOUT=y\n.attr RAM_ENABLE_CELL 1", 5, "RAM_ENABLE_CELL is a mark"},
        {".subckt periphery D[0]=a Q[0]=y\n.attr PORT_PIN:D[0] 3", 5, "PORT_PIN:D[0] is a mark"},
    };
    for (const auto& [body, line, fault] : cases) {
        const std::string error = error_of(".model top\n.inputs a\n.outputs y\n" + body + "\n.end\n");
        EXPECT_THAT(error, StartsWith(fmt::format("bad.blif:{}: ", line))) << body;
        EXPECT_THAT(error, HasSubstr(fault)) << body;
    }
}

TEST(BlifReader, RefusesModelsThatNestBeyondReason)
{
    const auto nest = [](int depth, int copies) {
        std::string text;
        for (int level = 0; level < depth; ++level) {
            text += fmt::format(".model m{}\n", level);
            for (int copy = 0; copy < copies; ++copy)
                text += fmt::format(".subckt m{}\n", level + 1);
        }
        return text + fmt::format(".model m{}\n.end\n", depth);
    };
    EXPECT_THAT(error_of(nest(40, 2)), HasSubstr("cells and nets"));
    EXPECT_THAT(error_of(nest(5000, 1)), HasSubstr("nested"));
}

TEST(BlifReader, RefusesEveryCutAndSurvivesDamage)
{
    for (size_t length = 0; length < HIERARCHY.size() - 1; ++length)
        EXPECT_THAT(error_of(HIERARCHY.substr(0, length)), StartsWith("bad.blif:")) << length;

    GEN_RANDOM random;
    for (int round = 0; round < 3000; ++round) {
        std::string text(HIERARCHY);
        for (int changes = random.between(1, 3); changes > 0; --changes)
            random.pick(text) = random.chance(0.8) ? random.pick(HIERARCHY) : random.pick("|\\#!=[]\xFF");
        EXPECT_THAT(error_of(text), testing::AnyOf("", StartsWith("bad.blif:"))) << text;
    }
}

} // namespace
