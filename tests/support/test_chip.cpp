#include "tests/support/test_chip.h"

#include "platform/device/dev_device.h"
#include "platform/engines/placer/placer.h"
#include "platform/netlist/io_insertion.h"
#include "platform/placement/block_legality.h"
#include "platform/project/checker/check_design.h"
#include "platform/project/design_checksum.h"
#include "platform/routing/connections.h"

#include <stdexcept>

namespace {

const DEV_DEVICE& add_pads_and_make_device(CDB_ATOM_NETLIST& top, const DEV_PARAMETERS& parameters)
{
    cdb_insert_io_atoms(top);
    return DMGR_UTILITY::create_device(dev_size_for(parameters, place_estimate_demand(top)));
}

void require(const PLACE_RESULT& result)
{
    if (!result.ok())
        throw std::runtime_error(result.failure);
}

} // namespace

TEST_CHIP::TEST_CHIP(std::string_view blif, const DEV_PARAMETERS& device, const std::set<std::string>& partitions)
    : TEST_NETLIST(blif, partitions), m_chip(add_pads_and_make_device(top(), device))
{
    m_chip.set_atom_netlist(&top());
}

void TEST_CHIP::place(uint64_t seed)
{
    require(place_periphery());
    place_mark_global_clocks();
    require(place_design({.seed = seed}));
}

VODAZ::IR_RESULT TEST_CHIP::route(const VODAZ::IR_PARAMS& params)
{
    VODAZ::INCREMENTAL_ROUTER router(m_chip, params);
    for (CDB_ATOM_ITERM* sink : sinks())
        router.add_connection(sink);
    VODAZ::IR_RESULT result = router.route_all_new_connections();
    router.commit();
    return result;
}

void TEST_CHIP::fit(uint64_t seed)
{
    place(seed);
    if (!route().routing_succeeded())
        throw std::runtime_error("the design does not route");
}

std::vector<CDB_ATOM_ITERM*> TEST_CHIP::sinks() const
{
    std::vector<CDB_ATOM_ITERM*> needed;
    for (const CDB_ATOM_NODE* atom : top().nodes())
        std::copy_if(atom->iterms().begin(), atom->iterms().end(), std::back_inserter(needed), route_is_needed);
    return needed;
}

std::vector<std::string> TEST_CHIP::faults() const
{
    return check_design(m_chip, SNAPSHOT::ROUTED);
}

std::string TEST_CHIP::checksum() const
{
    return qhd_design_checksum(m_chip);
}
