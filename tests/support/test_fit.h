#pragma once

#include "host/flow/fit_stages.h"
#include "platform/core/messages.h"
#include "platform/core/settings.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/tcl/interpreter.h"
#include "tests/support/simulator.h"
#include "tests/support/test_project.h"

/// A live fit of a BLIF text, taken stage by stage along the host's own road. For the tests of the three libraries:
///
///     TEST_FIT fit(blif);                        // the project is open: set assignments and constraints now
///     fit.tcl("set_assignment -to u PARTITION default; set_clock_latency 0.3 r1");
///     ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE)); // the design stays loaded, with FITCC_ENV::get_env() alive
///     ...
///     EXPECT_THAT(fit.faults(), IsEmpty());
///     EXPECT_TRUE(fit.keeps_function());
class TEST_FIT {
public:
    explicit TEST_FIT(std::string_view blif, const DEV_PARAMETERS& device = {});
    ~TEST_FIT();

    /// Loads the design, gives it pads and initializes the fit. `run_to` does this if it has not been done.
    void begin();
    /// Runs the stages that have not run yet, up to this one. False when one fails.
    [[nodiscard]] testing::AssertionResult run_to(FIT_STAGE last);

    /// Evaluates a script with the host's commands. A Tcl error is thrown.
    std::string tcl(std::string_view script) const;

    static FITCC_ENV* env() { return FITCC_ENV::get_env(); }
    static CDB_CHIP_DB_ENTRY& chip() { return *env()->get_chip_db_entry(); }
    static CDB_ATOM_NETLIST& top() { return *env()->get_atom_netlist(); }
    static CDB_ATOM_NODE* atom(std::string_view name);

    static std::string checksum() { return TEST_PROJECT::checksum(); }
    /// What the checker finds, for the current snapshot.
    static std::vector<std::string> faults();
    /// Whether the design still simulates like its source.
    testing::AssertionResult keeps_function() const;

    /// Everything that was posted since the fixture was made.
    MSG_CAPTURE messages;

private:
    // The tap flow would load ecoshell, and with it a second netforge.
    CFG_OVERRIDE m_no_tap_flow{"fdrgn_postfit_scopelink", "off"};
    ATCL_INTERPRETER m_interpreter;
    TEST_PROJECT m_project;
    std::optional<SIMULATOR> m_source;
    FIT_STAGE m_last_stage = FIT_STAGE::NONE;
};
