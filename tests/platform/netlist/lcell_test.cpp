#include "platform/core/random.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/netlist/cut_lcell_util.h"
#include "tests/support/simulator.h"
#include "tests/support/test_netlist.h"

namespace {

using namespace std::string_literals;

TEST(Lutmask, ParsesEquationsByPrecedence)
{
    const std::pair<const char*, uint64_t> cases[] = {
        {"A & B", 0x1111111111111111},       {"!dataa*datab", 0x2222222222222222}, {"a # b & c", 0x5757575757575757},
        {"(a | b) & c", 0x0707070707070707}, {"a $ b + c", 0x6F6F6F6F6F6F6F6F},    {" ~!F ", 0x00000000FFFFFFFF},
        {"VCC ^ 0", 0xFFFFFFFFFFFFFFFF},
    };
    for (const auto& [equation, expected] : cases) {
        CDB_LUTMASK mask{6, 0};
        EXPECT_TRUE(mask.set_equation(equation)) << equation;
        EXPECT_EQ(mask.mask, expected) << equation;
    }
    for (const std::string& bad : {""s, "a &"s, "(a"s, "a)"s, "a b"s, "ab"s, "d"s, "data"s, std::string(100000, '(')}) {
        CDB_LUTMASK mask{3, 42};
        EXPECT_FALSE(mask.set_equation(bad)) << bad.substr(0, 10);
        EXPECT_EQ(mask.mask, 42U);
    }

    CDB_LUTMASK repeated;
    repeated.set_value(2, 0xF1);
    EXPECT_EQ(repeated.mask, 0x1111111111111111U);
}

TEST(LcellUtil, AMaskAbsorbsTheInversionOfAnyInput)
{
    GEN_RANDOM random;
    for (const char* mode : {"COMBOUT=y", "DATAG=g DATAH=h COMBOUT=y", "SUMOUT=y"}) {
        const TEST_NETLIST design(".inputs a b c d e f g h\n.outputs y\n"
                                  ".subckt lcell DATAA=a DATAB=b DATAC=c DATAD=d DATAE=e DATAF=f "s +
                                  mode);
        CDB_ATOM_NODE* cell = design.atom("y");
        cell->set_lutmask(random.next());
        const SIMULATOR before(design.top());
        for (CDB_ATOM_ITERM* iterm : cell->iterms()) {
            if (iterm->is_used_as(INPUT_PORT::DATAH))
                continue;
            cell->set_lutmask(CUT_LCELL_UTIL::get_lutmask_with_inverted_input(iterm).mask);
            iterm->set_invert(true);
            EXPECT_TRUE(same_behaviour(before, design.top())) << mode << ", " << iterm->get_wysiwyg_port_name();
        }
    }
}

TEST(LcellUtil, KnowsWiresAndMasksThatNeedAMissingInput)
{
    const std::tuple<const char*, const char*, bool, bool> cases[] = {
        {"lcell DATAC=a COMBOUT=y", "C", true, true},
        {"lcell DATAC=a COMBOUT=y", "!C", false, true},
        {"lcell DATAA=a DATAB=$true COMBOUT=y", "A & B", true, true},
        {"lcell DATAA=a DATAB=b COMBOUT=y", "A", false, true},
        {"lcell DATAA=a COMBOUT=y", "A $ F", false, false},
        {"lcell DATAA=a DATAB=b SUMOUT=y", "A & F # B & !F", false, true},
        {"lcell DATAC=a DATAH=b COMBOUT=y", "C & F", false, true},
        {"lcell DATAC=a DATAH=b COMBOUT=y", "C & !F", false, false},
        {"logic_module C0=a OUT0=y", "C & F", false, true},
        {"logic_module C0=a OUT0=y", "C", false, false},
    };
    for (const auto& [cell, equation, is_wire, is_complete] : cases) {
        SCOPED_TRACE(cell + ": "s + equation);
        const TEST_NETLIST design(".inputs a b\n.outputs y\n.subckt "s + cell);
        CDB_LUTMASK mask{6, 0};
        ASSERT_TRUE(mask.set_equation(equation));
        CUT_LCELL_UTIL::set_sum_lutmask(design.atom("y"), mask);
        EXPECT_EQ(CUT_LCELL_UTIL::atom_is_wire_lut(design.atom("y")), is_wire);
        EXPECT_EQ(CUT_LCELL_UTIL::all_lutmask_inputs_connected(design.atom("y")), is_complete);
    }
}

TEST(HipiUtil, ASimpleRegisterHasNoControlThatCanAct)
{
    const std::pair<const char*, bool> cases[] = {
        {"", true},        {"ENA=$true SCLR=$false CLRN=$true", true}, {"ENA=a", false},  {"ENA=$false", false},
        {"SCLR=a", false}, {"\n.param POWERS_UP_HIGH 1", false},       {"CLRN=a", false},
    };
    for (const auto& [controls, is_simple] : cases) {
        const TEST_NETLIST design(".inputs clk a\n.subckt dff D=a CLK=clk Q=q "s + controls);
        EXPECT_EQ(CUT_HIPI_UTIL::is_ff_atom_a_simple_ff(design.atom("q")), is_simple) << controls;
    }
}

} // namespace
