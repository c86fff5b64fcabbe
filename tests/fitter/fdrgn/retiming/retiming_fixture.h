#pragma once

#include "platform/core/scope_guard.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/timing/sta_slack_calculator.h"
#include "tests/support/design_queries.h"
#include "tests/support/test_fit.h"

#include <gmock/gmock.h>

inline std::vector<CDB_ATOM_NODE*> fabric_registers()
{
    std::vector<CDB_ATOM_NODE*> registers = TEST_FIT::top().nodes();
    std::erase_if(registers, std::not_fn(CUT_ATOM_UTIL::is_hipi_marked_reg));
    return registers;
}

inline std::string latch(std::string_view data, std::string_view name, int power_up = 0)
{
    return fmt::format(".latch {} {} re clk {}\n", data, name, power_up);
}

inline std::string fabric_latch(std::string_view data, std::string_view name, std::string_view clock = "clk")
{
    return fmt::format(".subckt dff D={} CLK={} Q={}\n.param PHYS_IMPL 401\n", data, clock, name);
}

/// Puts a process-wide struct of settings back at the end of the scope.
template <class SETTINGS>
auto restore_at_end(SETTINGS& settings)
{
    return SCOPE_GUARD([&settings, saved = settings] { settings = saved; });
}
