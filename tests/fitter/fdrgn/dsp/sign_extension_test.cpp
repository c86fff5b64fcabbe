#include "fitter/fdrgn/dsp/fdrgn_mac_sign_extension.h"
#include "platform/netlist/cut_mac_unified_util.h"
#include "tests/fitter/fdrgn/dsp/dsp_design.h"

using testing::HasSubstr;
using testing::IsEmpty;

namespace {

using IN = INPUT_PORT;
using MAC = CUT_MAC_UNIFIED_UTIL;

const std::string SIGNED = " MULT0_X_SIGNED:1 MULT0_Y_SIGNED:1 ";

bool extend()
{
    return FDRGN_MAC_SIGN_EXTENSION(TEST_FIT::env()).work();
}

/// The result of a MAC once the pipeline has filled with this value of `d`.
int settled_result(int mac, uint64_t data)
{
    SIMULATOR simulator(TEST_FIT::top());
    simulator.set_bus("d", 12, data);
    for (int cycle = 0; cycle < 8; ++cycle)
        simulator.tick();
    return static_cast<int8_t>(simulator.get_bus(fmt::format("m{}_p", mac), 8));
}

TEST(MAC_SIGN_EXTENSION, MakesNarrowSignedProductsRight)
{
    for (const auto& [mode, x_bits, y_bits] : {std::tuple("MODE:2", 18, 19), {"MODE:9", 27, 27}}) {
        DSP_FIT fit(DSP_DESIGN().mac(SIGNED + mode).mac(mode));
        constexpr uint64_t MINUS_3_AND_5 = 0x5D;
        EXPECT_EQ(settled_result(0, MINUS_3_AND_5), 13 * 5);
        ASSERT_TRUE(extend());
        EXPECT_EQ(settled_result(0, MINUS_3_AND_5), -15);
        EXPECT_EQ(settled_result(1, MINUS_3_AND_5 << 1), 13 * 5);
        EXPECT_EQ(MAC::get_input_port_width(fit.atom("m0"), IN::DSP_MULT0_X), x_bits);
        EXPECT_EQ(MAC::get_input_port_width(fit.atom("m0"), IN::DSP_MULT0_Y), y_bits);

        const std::string once = fit.checksum();
        EXPECT_TRUE(extend());
        EXPECT_EQ(fit.checksum(), once);
    }
}

TEST(MAC_SIGN_EXTENSION, AnObservedRegisterIsObservedWhole)
{
    const auto bits_of = [](OUTPUT_PORT port) {
        const CDB_ATOM_NODE* mac = TEST_FIT::atom("m0");
        return std::ranges::count_if(mac->oterms(),
                                     [port](const CDB_ATOM_OTERM* o) { return o->get_port_type() == port; });
    };
    DSP_FIT fit(DSP_DESIGN().mac(SIGNED + "CLK[0]=clk AX_CLOCK:1 AY_CLOCK:1 AXREG[3]=x3"));
    ASSERT_TRUE(extend());
    EXPECT_EQ(bits_of(OUTPUT_PORT::DSP_AX_REGISTER), 18);
    EXPECT_EQ(bits_of(OUTPUT_PORT::DSP_AY_REGISTER), 0);
    SIMULATOR simulator(TEST_FIT::top());
    for (const uint64_t data : {0x8, 0x7}) {
        simulator.set_bus("d", 12, data);
        simulator.tick();
        EXPECT_EQ(simulator.get("x3"), data == 0x8);
    }
}

TEST(MAC_SIGN_EXTENSION, AFittedSignedFilterIsRightOnEveryFamily)
{
    // The link from tap 1 to tap 2 may lack bit 0, which is 0 in Y = -6.
    const std::string_view open_bit = " SCANIN[0]=s1_0";
    for (const bool is_link_whole : {true, false}) {
        for (const auto& [family, link_bits] : {std::pair(FAMILY::VH_15, 4), {FAMILY::QZ, 19}, {FAMILY::KR, 19}}) {
            SCOPED_TRACE(fmt::format("{}, link {}", enum_name(family), is_link_whole ? "whole" : "open"));
            DSP_DESIGN filter;
            for (int tap = 0; tap < 5; ++tap)
                filter.tap(tap, 5, SIGNED);
            std::string blif = filter.text();
            if (!is_link_whole)
                blif.erase(blif.find(open_bit), open_bit.size());
            TEST_FIT fit(blif, {.family = family, .width = DSP_FIT::DEVICE_SIZE, .height = DSP_FIT::DEVICE_SIZE});
            ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
            EXPECT_THAT(fit.faults(), IsEmpty());
            EXPECT_EQ(MAC::get_input_port_width(fit.atom("m4"), IN::DSP_SCAN_IN), link_bits);
            // Every tap gets Y = -6, and as its X the four bits from its own number up.
            const int x[] = {3, 1, -8, 4, -6};
            for (int tap = 0; tap < 5; ++tap)
                EXPECT_EQ(settled_result(tap, 0xA3), x[tap] * -6) << " tap " << tap;
        }
    }
}

TEST(MAC_SIGN_EXTENSION, JudgesWhatIsAlreadyConnected)
{
    const std::string wide = "MODE:9 CGA_ENUM_OPERAND_SOURCE_MAX:0 CLK[0]=clk COEFSELA[0]=e COEFSELA_CLOCK:1 ";
    const char* const illegal = "Illegal DSP atom m0 with unconnected inputs";
    const std::pair<std::string, const char*> cases[] = {
        {SIGNED + "AX_WIDTH:5", illegal},
        {SIGNED + "AX_WIDTH:4 AX[9]=e", illegal},
        {SIGNED + "AX_WIDTH:4 AX[9]=d[3]", nullptr},
        {wide + "COEFSELB[0]=f", illegal},
        {wide + "CLK[1]=clk2 COEFSELB_CLOCK:2", "has mismatching Coefficient Select clock"},
    };
    for (const auto& [settings, error] : cases) {
        DSP_FIT fit(DSP_DESIGN().mac(settings));
        EXPECT_EQ(bool(fit.run_to(FIT_STAGE::PLACE)), !error) << settings;
        EXPECT_THAT(fit.messages.text(), HasSubstr(error ? error : "")) << settings;
    }

    DSP_FIT fit(DSP_DESIGN().mac(wide));
    ASSERT_TRUE(extend());
    const CDB_ATOM_NODE* mac = fit.atom("m0");
    EXPECT_EQ(mac->get_source_of(IN::DSP_MULT1_COEF_SELECT), mac->get_source_of(IN::DSP_MULT0_COEF_SELECT));
    EXPECT_EQ(MAC::get_input_port_clock(mac, IN::DSP_MULT1_COEF_SELECT), 1);
}

} // namespace
