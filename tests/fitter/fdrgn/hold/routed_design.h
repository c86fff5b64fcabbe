#pragma once

#include "platform/core/debug_channel.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/timing/sta_slack_calculator.h"
#include "tests/support/simulator.h"
#include "tests/support/test_project.h"

/// A fit of a design that the bare engines have placed and routed, under the default clock.
class ROUTED_DESIGN {
public:
    explicit ROUTED_DESIGN(std::string_view blif, const DEV_PARAMETERS& device = {});
    ~ROUTED_DESIGN();

    static FITCC_ENV* env() { return FITCC_ENV::get_env(); }
    static CDB_CHIP_DB_ENTRY& chip() { return *env()->get_chip_db_entry(); }
    static CDB_ATOM_NODE* atom(std::string_view name);
    static CDB_ATOM_ITERM* input(std::string_view name, INPUT_PORT port = INPUT_PORT::D);
    static std::vector<GID> route_of(const CDB_ATOM_ITERM* iterm);
    static std::string checksum() { return TEST_PROJECT::checksum(); }

    /// Delays the clock of the input's cell until its hold slack is that, at the given corner or the worst.
    static void skew_to(const CDB_ATOM_ITERM* iterm, PICOSECONDS slack, std::optional<TDB_CORNER> corner = {});
    /// From an analysis that shares nothing with the one that hold repair has used.
    static STA_SUMMARY fresh_summary(STA_SCOPE scope);
    static PICOSECONDS worst_hold() { return fresh_summary(STA_SCOPE::hold()).worst_slack.value(); }

    /// Keeps every engine off the routing elements, or off those that no net uses.
    static void reserve_wires(bool used_too);

    /// It meets setup, passes the checker and still computes what it did.
    testing::AssertionResult is_sound() const;

    MSG_DEBUG_CAPTURE debug{"FDRGN"};

private:
    TEST_PROJECT m_project;
    std::optional<FITCC_ENV> m_env;
    std::optional<SIMULATOR> m_source;
};

/// From each input a<n> through the registers s<n> and t<n> to an output.
std::string register_pairs_blif(int count);
