#pragma once

#include "platform/timing/sta_slack_calculator.h"
#include "platform/timing/tdb_manager.h"
#include "tests/support/test_chip.h"

#include <gmock/gmock.h>

/// Leaves the timer of the process as it found it.
class TIMER_FIXTURE : public testing::Test {
protected:
    void TearDown() override { TDB_MANAGER::get()->reset(); }

    static TDB_NETLIST& timer() { return TDB_MANAGER::get()->get_or_create_tdb_netlist(); }
    static void constrain(SDC_CONSTRAINTS constraints) { TDB_MANAGER::get()->set_constraints(std::move(constraints)); }
    static SDC_OBJECTS port(std::string name) { return {{std::move(name), SDC_OBJECT::KIND::PORT}}; }
    static SDC_OBJECTS cell(std::string name) { return {{std::move(name), SDC_OBJECT::KIND::CELL}}; }
    static SDC_OBJECTS clock(std::string name) { return {{std::move(name), SDC_OBJECT::KIND::CLOCK}}; }

    /// A generated circuit in which every third register is on the clock `clkb`.
    static std::string two_clock_blif(const RANDOM_CIRCUIT& shape)
    {
        std::string blif = random_blif(shape);
        const std::string_view clocked = " re clk";
        int count = 0;
        for (size_t at = blif.find(clocked); at != std::string::npos; at = blif.find(clocked, at + 1))
            if (count++ % 3 == 0)
                blif.insert(at + clocked.size(), "b");
        return blif.insert(blif.find(".inputs"), ".inputs clkb\n");
    }
};
