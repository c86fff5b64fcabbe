#include "tests/support/test_project.h"

#include "platform/engines/placer/placer.h"
#include "platform/engines/router/vodaz.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/io_insertion.h"
#include "platform/project/checker/check_design.h"
#include "platform/project/design_checksum.h"
#include "platform/routing/connections.h"
#include "tests/support/test_netlist.h"

#include <fmt/format.h>

namespace {

const FIO_PATH l_source = "p.blif";

void require(const PLACE_RESULT& result)
{
    if (!result.ok())
        throw std::runtime_error(result.failure);
}

std::string pipeline(const std::string& from, std::string_view prefix, int stages, std::string_view to)
{
    std::string text;
    std::string previous = from;
    for (int stage = 1; stage <= stages; ++stage) {
        const std::string next = fmt::format("{}{}", prefix, stage);
        text += fmt::format(".latch {} {} re clk 0\n", std::exchange(previous, next), next);
    }
    return text + fmt::format(".latch {} {} re clk 0\n", previous, to);
}

} // namespace

TEST_PROJECT::TEST_PROJECT(std::string_view blif, const DEV_PARAMETERS& device)
{
    fio_write_file(l_source, with_end(blif));
    QHD_PROJECT::create({.name = "p", .blif = l_source, .device = device});
}

void TEST_PROJECT::update(std::string_view blif, const std::vector<std::string>& preserved)
{
    fio_write_file(l_source, blif);
    QHD_PROJECT::current().update_source(l_source, preserved);
}

void TEST_PROJECT::place_and_route()
{
    CDB_CHIP_DB_ENTRY& chip = QHD_DESIGN::current().get_chip();
    cdb_insert_io_atoms(*chip.get_atom_netlist());
    require(place_periphery());
    place_mark_global_clocks();
    require(place_design());

    VODAZ::INCREMENTAL_ROUTER router(chip, {.place_fabric_registers = true});
    for (CDB_ATOM_ITERM* sink : route_find_unrouted(chip.get_routing(), *chip.get_atom_netlist()))
        router.add_connection(sink);
    if (!router.route_all_new_connections().routing_succeeded())
        throw std::runtime_error("the design does not route");
    router.commit();
}

void TEST_PROJECT::commit(SNAPSHOT snapshot)
{
    QHD_DESIGN::current().set_current_snapshot(snapshot);
    QHD_DATABASE_UTILS::commit_design();
}

std::string TEST_PROJECT::checksum()
{
    return qhd_design_checksum(QHD_DESIGN::current().get_chip());
}

std::vector<std::string> TEST_PROJECT::faults()
{
    return check_design(QHD_DESIGN::current().get_chip(), SNAPSHOT::ROUTED);
}

std::vector<GID> TEST_PROJECT::layout_of_top()
{
    const CDB_RE_ROUTING& routing = QHD_DESIGN::current().get_chip().get_routing();
    const CDB_ATOM_NETLIST* top = QHD_DESIGN::current().get_top_netlist();
    std::vector<GID> gids;
    for (const CDB_ATOM_NODE* atom : top->nodes(CDB_TRAVERSE::LOCAL)) {
        gids.push_back(atom->get_location_index());
        for (const CDB_ATOM_ITERM* iterm : atom->iterms())
            if (route_is_needed(iterm) && route_driver_of(iterm)->get_my_node()->get_parent_netlist() == top)
                for (RECORD_ID id : routing.path_to(routing.find(iterm)))
                    gids.push_back(routing.get_gid(id));
    }
    return gids;
}

QHD_DESIGN& TEST_PROJECT::fit()
{
    QHD_DESIGN& design = QHD_DATABASE_UTILS::load_design(SNAPSHOT::SYNTHESIZED);
    place_and_route();
    commit(SNAPSHOT::FINAL);
    return design;
}

std::string pipeline_around_child_blif(int stages, std::string_view child_cover)
{
    return fmt::format(R"(.model top
.inputs clk a
.outputs z side
.latch a r0 re clk 0
{}.names rA into
0 1
.latch into side re clk 0
.subckt child clk=clk x=into y=out
.cname c
.names out rA from
01 1
10 1
.latch from rB re clk 0
{}.names rZ z
1 1
.end
.model child
.inputs clk x
.outputs y
.names x s d
{}
.latch d s re clk 0
.names s x y
1- 1
-0 1
.end
)",
                       pipeline("r0", "p", stages, "rA"), pipeline("rB", "q", stages, "rZ"), child_cover);
}
