#include "platform/core/files.h"
#include "platform/core/settings.h"
#include "platform/project/qhd_design.h"
#include "tests/support/test_fit.h"
#include "tests/support/test_netlist.h"
#include "tests/support/test_stop.h"

#include <gmock/gmock.h>

namespace {

using testing::HasSubstr;
using testing::IsEmpty;

constexpr RANDOM_CIRCUIT SHAPE{.inputs = 8, .outputs = 8, .luts = 120, .registers = 40};

/// The random circuit with a partition beside it that is imported, which a load for editing makes read-only.
std::string with_imported_partition(std::string blif)
{
    blif.insert(blif.find(".outputs") + std::string_view(".outputs").size(), " kept_o");
    blif.replace(blif.rfind(".end\n"), std::string_view(".end\n").size(),
                 ".subckt keep i=i0 o=kept_o\n.cname kept\n.end\n"
                 ".model keep\n.inputs i\n.outputs o\n.names i o\n0 1\n.end\n");
    return blif;
}

bool is_kept_read_only()
{
    return QHD_DESIGN::current().find_partition("kept")->get_state().is_read_only();
}

/// The source of the fixture with the output o0 inverted, as changed.blif.
void write_changed_source()
{
    std::string changed = with_imported_partition(random_blif(SHAPE));
    const std::string output = ".names n119 o0\n1 1\n";
    ASSERT_NE(changed.find(output), std::string::npos);
    changed.replace(changed.find(output), output.size(), ".names n119 o0\n0 1\n");
    fio_write_file("changed.blif", changed);
}

/// A fitted design, stored and unloaded.
class STOPS : public testing::Test {
protected:
    STOPS() : fit(with_imported_partition(random_blif(SHAPE)))
    {
        fit.tcl("set_assignment -to kept PARTITION imported; create_clock -period 1 [get_ports clk]");
        EXPECT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
        fit.tcl("commit_fitter_netlist; delete_fitter_netlist; load_package eco; load_package eco_fitter");
        fit.tcl("eco_load_design");
        stored = TEST_FIT::checksum();
        fit.tcl("delete_fitter_netlist");
    }

    TEST_FIT fit;
    std::string stored;
};

// Each long command, stopped at one of its points: it answers the interruption and leaves the design as it was before
// it, sound; the stored design is as it was.
TEST_F(STOPS, ALongCommandStoppedInItsMiddleTakesBackWhatItDid)
{
    struct CASE {
        std::string_view setup;
        std::string_view command;
        int nth;         // the point where it is asked to stop
        int percent = 0; // or else, where it is in the points that the whole command comes to
    };
    constexpr std::string_view EDITED = "eco_load_design; modify_lutmask -to n119 -eqn {!A}";
    const CASE cases[] = {
        {"", "eco_load_design", 1},
        {EDITED, "eco_commit_design", 1},
        {EDITED, "eco_commit_design", 2},
        {"eco_load_design", "eco run resynthesis", 0, 50},
        {"eco_load_design", "eco run resynthesis,retiming", 0, 99}, // in the second, after the first kept edits
        {"eco_load_design", "physical_synthesis", 0, 50},
        {"eco_load_design", "bsyn_resynthesis", 0, 50},
        {"eco_load_design", "bsyn_retiming", 0, 50},
    };
    for (const CASE& test : cases) {
        int nth = test.nth;
        if (test.percent) {
            fit.tcl(test.setup);
            const TEST_STOP_AT count(0);
            fit.tcl(test.command);
            nth = std::max(1, count.reached() * test.percent / 100);
            fit.tcl("delete_fitter_netlist");
        }
        SCOPED_TRACE(fmt::format("{} at point {}", test.command, nth));
        fit.tcl(test.setup);
        const bool is_loaded = FITCC_ENV::get_env() != nullptr;
        const std::string before = is_loaded ? TEST_FIT::checksum() : stored;
        {
            const TEST_STOP_AT stop(nth);
            EXPECT_THAT(test_error_of(fit, test.command), HasSubstr(TEST_INTERRUPTED));
            EXPECT_EQ(stop.reached(), nth);
        }
        EXPECT_EQ(FITCC_ENV::get_env() != nullptr, is_loaded);
        if (is_loaded) {
            EXPECT_EQ(TEST_FIT::checksum(), before);
            EXPECT_THAT(TEST_FIT::faults(), IsEmpty());
            fit.tcl("delete_fitter_netlist");
        }
        fit.tcl("eco_load_design");
        EXPECT_EQ(TEST_FIT::checksum(), stored);
        EXPECT_THAT(TEST_FIT::faults(), IsEmpty());
        fit.tcl("delete_fitter_netlist");
    }
}

// A commit switches timing updates on again. Stopped before it stores, it leaves them as they were: still off, so that
// the timing of the edits made without them is not taken for true. (A commit of a routed snapshot catches timing up
// first, and has nothing to leave.)
TEST_F(STOPS, AStoppedCommitLeavesTimingUpdatesAsTheyWere)
{
    fit.tcl("eco_load_design; eco set_snapshot placed");
    // A placed snapshot holds no routing.
    CDB_RE_ROUTING_MODIFIER routing(TEST_FIT::chip().get_routing(), "test");
    for (CDB_ATOM_NODE* atom : TEST_FIT::top().nodes())
        routing.erase_atom_routing(atom);
    fit.tcl("eco disable_idat; modify_lutmask -to n119 -eqn {!A}");
    const std::string refused = test_error_of(fit, "fitter_report_timing -setup");
    ASSERT_THAT(refused, HasSubstr("timing updates are disabled"));
    {
        const TEST_STOP_AT stop(2); // the last, before the write
        EXPECT_THAT(test_error_of(fit, "eco_commit_design"), HasSubstr(TEST_INTERRUPTED));
        EXPECT_EQ(stop.reached(), 2);
    }
    EXPECT_EQ(test_error_of(fit, "fitter_report_timing -setup"), refused);
    fit.tcl("delete_fitter_netlist");
}

// A stopped command leaves the undo history as it was: the edit before it can still be undone.
TEST_F(STOPS, AStoppedCommandKeepsTheUndoHistory)
{
    for (const std::string_view command : {"physical_synthesis", "eco run resynthesis"}) {
        SCOPED_TRACE(command);
        fit.tcl("eco_load_design; modify_lutmask -to n119 -eqn {!A}");
        const std::string edited = TEST_FIT::checksum();
        const std::string checkpoint = fit.tcl("get_eco_checkpoint");
        {
            const TEST_STOP_AT stop(1);
            EXPECT_THAT(test_error_of(fit, command), HasSubstr(TEST_INTERRUPTED));
        }
        EXPECT_EQ(TEST_FIT::checksum(), edited);
        EXPECT_EQ(fit.tcl("get_eco_checkpoint"), checkpoint);
        fit.tcl("restore_eco_checkpoint 0");
        EXPECT_EQ(TEST_FIT::checksum(), stored);
        fit.tcl("delete_fitter_netlist");
    }
}

// A recompile stopped at any of its points takes back all that it did, and drops the design again where it loaded it
// itself; the stored design stays. Asked late enough, it stores the recompiled design.
TEST_F(STOPS, ARecompileStoppedAnywhereTakesBackAllThatItDid)
{
    write_changed_source();
    fit.tcl("project_update -blif changed.blif");

    bool is_recompiled = false;
    for (int nth = 1; !is_recompiled; nth *= 2) {
        for (const bool is_loaded : {false, true}) {
            SCOPED_TRACE(fmt::format("stopped at point {}, {}", nth, is_loaded ? "loaded" : "not loaded"));
            if (is_loaded) {
                fit.tcl("eco_load_design");
                ASSERT_TRUE(is_kept_read_only());
            }
            std::string error;
            {
                const TEST_STOP_AT stop(nth);
                error = test_error_of(fit, "eco recompile_flow");
            }
            is_recompiled = error.find(TEST_INTERRUPTED) == std::string::npos;
            if (is_recompiled)
                break;
            EXPECT_EQ(FITCC_ENV::get_env() != nullptr, is_loaded);
            if (is_loaded) {
                EXPECT_EQ(TEST_FIT::checksum(), stored);
                EXPECT_THAT(TEST_FIT::faults(), IsEmpty());
                EXPECT_EQ(fit.tcl("get_eco_checkpoint"), "0");
                EXPECT_TRUE(is_kept_read_only());
                fit.tcl("delete_fitter_netlist");
            }
            fit.tcl("eco_load_design");
            EXPECT_EQ(TEST_FIT::checksum(), stored);
            fit.tcl("delete_fitter_netlist");
        }
        ASSERT_LT(nth, 1 << 20);
    }
    fit.tcl("delete_fitter_netlist; eco_load_design");
    EXPECT_NE(TEST_FIT::checksum(), stored);
    EXPECT_THAT(TEST_FIT::faults(), IsEmpty());
}

// The recompile's resynthesis opens the user's partitions to the edits it makes; one that it refuses leaves them as the
// load did, so that the imported partition takes no edit after it.
TEST_F(STOPS, ARefusedResynthesisLeavesThePartitionsReadOnly)
{
    write_changed_source();
    fit.tcl("project_update -blif changed.blif; eco_load_design");
    const CFG_OVERRIDE resynthesis("rr_try_watm", "on");
    EXPECT_THAT(fit.tcl("capture_messages {eco recompile_flow}"), HasSubstr("Error: ECO: eco recompile_flow"));
    EXPECT_TRUE(is_kept_read_only());
    EXPECT_THAT(fit.tcl("capture_messages {modify_lutmask -to kept|o -eqn A}"), HasSubstr("read-only"));
    fit.tcl("delete_fitter_netlist");
}

} // namespace
