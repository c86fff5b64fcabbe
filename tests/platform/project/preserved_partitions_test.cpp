#include "platform/core/messages.h"
#include "platform/core/user_error.h"
#include "platform/device/dygr_route_info.h"
#include "platform/project/routing_splitter.h"
#include "tests/support/simulator.h"
#include "tests/support/test_netlist.h"
#include "tests/support/test_project.h"

#include <boost/algorithm/string/replace.hpp>
#include <gmock/gmock.h>

namespace {

using boost::replace_all_copy;
using testing::IsEmpty;

const std::string l_first = pipeline_around_child_blif(3, "01 1");
const std::string l_second = pipeline_around_child_blif(3, "01 1\n10 1");

struct PRESERVED_PARTITIONS : testing::Test {
    PRESERVED_PARTITIONS() { project->set_assignment(PROJECT_OPTION::PARTITION, "default", "c"); }

    TEST_PROJECT project{l_first};
};

/// Hangs an unused wire on the way to a sink.
void add_load(CDB_RE_ROUTING& routing, const CDB_ATOM_ITERM* sink)
{
    for (RECORD_ID id : routing.path_to(routing.find(sink)))
        if (routing.is_element(id))
            for (GID next : routing.get_dygr_route_info().fanout_gids(routing.get_gid(id)))
                if (!routing.is_used(next))
                    return void(CDB_RE_ROUTING_MODIFIER(routing, "test").append_child(id, next));
}

TEST_F(PRESERVED_PARTITIONS, SplitAndMergeGiveTheSameRouting)
{
    QHD_DESIGN& design = project.fit();
    CDB_RE_ROUTING& routing = design.get_chip().get_routing();
    const CDB_ATOM_NETLIST& top = *design.get_top_netlist();
    add_load(routing, find_iterm(top, "c|d", INPUT_PORT::DATAA));
    add_load(routing, find_iterm(top, "p1", INPUT_PORT::D));
    const std::string checksum = project.checksum();

    const QHD_ROUTING_SPLITTER splitter(design);
    for (const QHD_PARTITION* partition : design.partitions())
        partition->get_state().routing = splitter.get_routing_for_partition(*partition);
    qhd_merge_partition_routing(design);

    EXPECT_EQ(project.checksum(), checksum);
    const CDB_RE_ROUTING& share = *design.find_partition("c")->get_routing();
    EXPECT_NE(share.find(find_iterm(top, "from", INPUT_PORT::DATAA)), RECORD_ID::NONE);
    EXPECT_EQ(share.find(find_iterm(top, "p1", INPUT_PORT::CLK)), RECORD_ID::NONE);
}

TEST_F(PRESERVED_PARTITIONS, EitherSideOfABoundaryCanBeReplaced)
{
    const std::string new_top = replace_all_copy(l_second, "rA into\n0 1", "rA into\n1 1");
    project.fit();
    for (const auto& [blif, preserved, atom] :
         {std::tuple{l_second, "root_partition", "rA"}, std::tuple{new_top, "c", "c|s"}}) {
        const GID location = find_atom(*QHD_DESIGN::current().get_top_netlist(), atom)->get_location_index();
        const SIMULATOR wanted(TEST_NETLIST(blif).top());
        const MSG_CAPTURE messages;
        project.update(blif, {preserved});
        const CDB_ATOM_NETLIST& top = *project.fit().get_top_netlist();

        EXPECT_THAT(project.faults(), IsEmpty());
        EXPECT_TRUE(same_behaviour(wanted, top));
        EXPECT_EQ(find_atom(top, atom)->get_location_index(), location);
        EXPECT_FALSE(find_atom(top, atom)->is_modifiable());
        EXPECT_EQ(messages.text(), "");
    }
}

TEST_F(PRESERVED_PARTITIONS, AFabricRegisterOnARouteOfReplacedLogicFindsANewPlace)
{
    const auto with_register = [](const std::string& blif) {
        return replace_all_copy(blif, ".names out rA from",
                                ".subckt dff D=out CLK=clk Q=late\n.param PHYS_IMPL 401\n.names late rA from");
    };
    const SIMULATOR wanted(TEST_NETLIST(with_register(l_second)).top());
    project.update(with_register(l_first));
    project.fit();
    project.update(with_register(l_second), {"root_partition"});

    EXPECT_TRUE(same_behaviour(wanted, *project.fit().get_top_netlist()));
    EXPECT_THAT(project.faults(), IsEmpty());
}

TEST_F(PRESERVED_PARTITIONS, ChangesToAPreservedPartitionDoNotPassUnnoticed)
{
    project.fit();
    const MSG_CAPTURE messages;
    project.update(l_second, {"c"});
    QHD_DATABASE_UTILS::load_design(SNAPSHOT::SYNTHESIZED);
    EXPECT_TRUE(messages.contains("The logic of c has changed"));

    project.update(replace_all_copy(l_first, " x", " w"), {"root_partition"});
    EXPECT_THAT([] { QHD_DATABASE_UTILS::load_design(SNAPSHOT::SYNTHESIZED); },
                testing::ThrowsMessage<USER_ERROR>(testing::HasSubstr("boundary has changed at c|w")));
}

} // namespace
