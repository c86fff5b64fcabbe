#include "tests/fitter/fdrgn/hold/routed_design.h"

#include "platform/device/dev_device.h"
#include "platform/fitter/cmp_facade.h"
#include "platform/placement/place_db.h"
#include "platform/project/assignments.h"
#include "platform/timing/tdb_manager.h"
#include "tests/support/design_queries.h"
#include "tests/support/test_netlist.h"

#include <fmt/format.h>

ROUTED_DESIGN::ROUTED_DESIGN(std::string_view blif, const DEV_PARAMETERS& device) : m_project(blif, device)
{
    ACF_MANAGER::get().set(PROJECT_OPTION::OPTIMIZE_HOLD_TIMING, "ALL_PATHS");
    m_source.emplace(*QHD_DATABASE_UTILS::load_design(SNAPSHOT::SYNTHESIZED).get_top_netlist());
    TEST_PROJECT::place_and_route();
    m_env.emplace(CMP_FACADE::get());
}

ROUTED_DESIGN::~ROUTED_DESIGN() = default;

CDB_ATOM_NODE* ROUTED_DESIGN::atom(std::string_view name)
{
    return find_atom(*chip().get_atom_netlist(), name);
}

CDB_ATOM_ITERM* ROUTED_DESIGN::input(std::string_view name, INPUT_PORT port)
{
    return find_iterm(*chip().get_atom_netlist(), name, port);
}

std::vector<GID> ROUTED_DESIGN::route_of(const CDB_ATOM_ITERM* iterm)
{
    return ::route_of(chip().get_routing(), iterm);
}

void ROUTED_DESIGN::skew_to(const CDB_ATOM_ITERM* iterm, PICOSECONDS slack, std::optional<TDB_CORNER> corner)
{
    const SDC_OBJECTS cell{{iterm->get_my_node()->get_string_hpath(), SDC_OBJECT::KIND::CELL}};
    SDC_CONSTRAINTS constraints = TDB_MANAGER::get()->get_constraints();
    std::erase_if(constraints.latencies, [&](const SDC_LATENCY& latency) { return latency.objects == cell; });
    TDB_MANAGER::get()->set_constraints(constraints);

    const PICOSECONDS unskewed = STA_SLACK_CALCULATOR().get_worst_slack(iterm, STA_SCOPE::hold(corner)).value();
    constraints.latencies.push_back({cell, unskewed - slack});
    TDB_MANAGER::get()->set_constraints(constraints);
}

STA_SUMMARY ROUTED_DESIGN::fresh_summary(STA_SCOPE scope)
{
    return STA_SLACK_CALCULATOR(*TDB_MANAGER::get()->analyze_from_scratch()).get_summary(scope);
}

void ROUTED_DESIGN::reserve_wires(bool used_too)
{
    std::vector<GID> elements;
    for (size_t index = 0; index < chip().get_device().get_route_info().size(); ++index) {
        if (used_too || !chip().get_routing().is_used(routing_gid(index)))
            elements.push_back(routing_gid(index));
    }
    chip().get_place_db().set_reserved(elements);
}

testing::AssertionResult ROUTED_DESIGN::is_sound() const
{
    if (const STA_SUMMARY setup = fresh_summary(STA_SCOPE::setup()); setup.failing_endpoints > 0)
        return testing::AssertionFailure() << "setup slack " << *setup.worst_slack;
    if (const std::vector<std::string> faults = TEST_PROJECT::faults(); !faults.empty())
        return testing::AssertionFailure() << faults.front();
    return same_behaviour(*m_source, *chip().get_atom_netlist());
}

std::string register_pairs_blif(int count)
{
    std::string blif = ".model pairs\n.inputs clk\n";
    for (int n = 0; n < count; ++n)
        blif += fmt::format(".inputs a{0}\n.outputs t{0}\n.latch a{0} s{0} re clk 0\n.latch s{0} t{0} re clk 0\n", n);
    return blif + ".end\n";
}
