#pragma once

#include "platform/device/dev_parameters.h"
#include "platform/engines/router/vodaz.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "tests/support/test_netlist.h"

/// A design with pads on a device of its own, without a project. It is the current design while it lives.
///
///     TEST_CHIP design(random_blif({}));
///     design.fit();
class TEST_CHIP : public TEST_NETLIST {
public:
    /// What `device` leaves at 0 is chosen to suit the design.
    explicit TEST_CHIP(std::string_view blif, const DEV_PARAMETERS& device = {},
                       const std::set<std::string>& partitions = {});

    CDB_CHIP_DB_ENTRY& chip() { return m_chip; }
    CDB_RE_ROUTING& routing() { return m_chip.get_routing(); }

    /// Throws when it fails.
    void place(uint64_t seed = 1);
    /// Routes whatever is unrouted, and commits.
    VODAZ::IR_RESULT route(const VODAZ::IR_PARAMS& params = {.timing_driven = true, .place_fabric_registers = true});
    /// Both. Throws when either fails.
    void fit(uint64_t seed = 1);

    /// The real sinks that need a route, in netlist order.
    std::vector<CDB_ATOM_ITERM*> sinks() const;
    /// What the checker finds in it as a routed design.
    std::vector<std::string> faults() const;
    std::string checksum() const;

private:
    CDB_CHIP_DB_ENTRY m_chip;
};
