#include "platform/core/debug_channel.h"
#include "platform/core/user_error.h"
#include "tests/support/test_fit.h"
#include "tests/support/test_netlist.h"

#include <gmock/gmock.h>

using testing::IsEmpty;

namespace {

class Packages : public testing::Test {
protected:
    Packages() { m_fit.tcl("load_package eco_fitter"); }

    TEST_FIT m_fit{random_blif({})};
};

TEST_F(Packages, EachHasItsOwnCommands)
{
    EXPECT_EQ(m_fit.tcl("package present ::vormlin::eco_fitter"), "1.0");
    EXPECT_EQ(m_fit.tcl("llength [info commands ::vormlin::eco_fitter::*]"), "22");
    EXPECT_EQ(m_fit.tcl("info commands fdrgn_do_*"), "");
    EXPECT_EQ(m_fit.tcl("load_package fdrgn; lsort [info commands fdrgn_do_*]"),
              "fdrgn_do_dsp_sign_ext fdrgn_do_ram_op");
    EXPECT_THROW(m_fit.tcl("test_tbff -hold_guard 1"), USER_ERROR);
}

TEST_F(Packages, APackageThatCannotBeProvidedFailsToLoad)
{
    // An older fdrgn is there, and a script's `package` would deny it: Tcl itself is asked.
    m_fit.tcl(R"(package provide ::vormlin::fdrgn 0.5
                 rename package real_package
                 proc package {subcommand args} {
                     if {$subcommand ne "provide" || [llength $args] != 1} {real_package $subcommand {*}$args}
                 })");
    EXPECT_THROW(m_fit.tcl("load_package fdrgn"), USER_ERROR);
    m_fit.tcl("rename package {}; rename real_package package");
}

TEST_F(Packages, WithoutAFitEveryCommandButPortTranslationIsAnError)
{
    EXPECT_EQ(m_fit.tcl(R"(load_package fdrgn
                           set commands [concat [info commands ::vormlin::eco_fitter::*] [info commands fdrgn_do_*]]
                           lmap command $commands {if {[catch $command]} continue; namespace tail $command})"),
              "port_translation");
    EXPECT_THROW(m_fit.tcl("bsyn_remove_wireluts -setup_guard 5"), USER_ERROR);
    EXPECT_NO_THROW(m_fit.tcl("bsyn_remove_wireluts -h -setup_guard 6"));
    EXPECT_FALSE(cfg_has_value("bsyn_remove_wirelut_setup_guard") ||
                 cfg_has_value("set_bsyn_remove_wirelut_setup_guard"));
}

TEST_F(Packages, GuardsStaySetAndOtherSettingsComeBack)
{
    ASSERT_TRUE(m_fit.run_to(FIT_STAGE::FINALIZE));
    const CFG_OVERRIDE user_setting("bsyn_lut_rot", "on");
    {
        const MSG_DEBUG_CAPTURE debug("FDRGN");
        m_fit.tcl("bsyn_reroute");
        // The only pass is the rerouting that the command names.
        EXPECT_THAT(debug.text(),
                    testing::MatchesRegex("Post-fit synthesis pass incr_route kept [0-9]+ edit\\(s\\)\n"));
    }
    m_fit.tcl("bsyn_remove_wireluts -s 12abc -ho 7");
    EXPECT_EQ(cfg_get_value("bsyn_lut_rot"), "on");
    EXPECT_FALSE(cfg_has_value("bsyn_irtm") || cfg_has_value("bsyn_post_route_hipi_tricks"));
    EXPECT_TRUE(cfg_is_on("set_bsyn_remove_wirelut_setup_guard") && cfg_is_on("set_bsyn_remove_wirelut_hold_guard"));
    EXPECT_EQ(cfg_get_value("bsyn_remove_wirelut_hold_guard"), "7");

    m_fit.tcl("bsyn_remove_wireluts -setup_guard abc; test_remove_wireluts -setup_guard 99999999999");
    EXPECT_EQ(m_fit.messages.count("FDRGN_FDRGN_REMOVEWIRELUT_ECO_TCL_ARG_TYPE_FAILED"), 2);
    EXPECT_TRUE(m_fit.messages.contains("setup guardband (100) and hold guardband (100)"));
    EXPECT_EQ(cfg_get_value("bsyn_remove_wirelut_setup_guard"), "12");
    EXPECT_THAT(m_fit.faults(), IsEmpty());
    EXPECT_TRUE(m_fit.keeps_function());

    for (const std::string guard : {"setup_guard", "hold_guard"}) {
        cfg_set_value("bsyn_remove_wirelut_" + guard, "");
        cfg_set_value("set_bsyn_remove_wirelut_" + guard, "");
    }
}

} // namespace
