#include "fitter/fdrgn/preservation/fdrgn_bbic.h"
#include "fitter/fdrgn/preservation/fdrgn_bbic_report.h"
#include "fitter/fdrgn/preservation/filter.h"
#include "fitter/fdrgn/preservation/routing.h"
#include "platform/core/debug_channel.h"
#include "platform/core/messages.h"
#include "platform/core/settings.h"
#include "platform/fitter/cmp_facade.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_blackbox.h"
#include "platform/placement/place_db.h"
#include "platform/routing/connections.h"
#include "platform/timing/sta_slack_calculator.h"
#include "tests/support/simulator.h"
#include "tests/support/test_netlist.h"
#include "tests/support/test_project.h"

#include <boost/algorithm/string/replace.hpp>
#include <gmock/gmock.h>
#include <regex>

namespace {

using testing::IsEmpty;

constexpr int STAGES = 50;
const std::string l_first = pipeline_around_child_blif(STAGES, "01 1");
const std::string l_second = pipeline_around_child_blif(STAGES, "01 1\n10 1");

/// A second fit, with the top preserved and new logic in `c`.
class BLACK_BOXING : public testing::Test {
protected:
    void SetUp() override
    {
        m_project->set_assignment(PROJECT_OPTION::PARTITION, "reconfigurable", "c");
        m_project->set_assignment(PROJECT_OPTION::FAST_PRESERVE, "auto");
    }

    void TearDown() override { fdrgn_bbic_shutdown(); }

    void refit(const std::string& first = l_first, const std::string& second = l_second,
               const std::vector<std::string>& preserved = {"root_partition"})
    {
        fdrgn_bbic_shutdown();
        m_env.reset();
        m_project.update(first);
        m_project.fit();
        m_first_fit = m_project.layout_of_top();
        m_project.update(second, preserved);
        QHD_DATABASE_UTILS::load_design(SNAPSHOT::SYNTHESIZED);
        m_env.emplace(CMP_FACADE::get());
    }

    static bool initialize(bool split_fit = false, bool fast_forward = false, FAMILY family = FAMILY::KR)
    {
        return fdrgn_bbic_initialize(SNAPSHOT::PLANNED, split_fit, fast_forward, family);
    }

    static void finalize()
    {
        design().set_current_snapshot(SNAPSHOT::FINAL);
        bbic_push_routing_to_partitions();
        bbic_restore_partition_contents();
    }

    static QHD_DESIGN& design() { return QHD_DESIGN::current(); }
    static CDB_ATOM_NETLIST& top() { return *design().get_chip().get_atom_netlist(); }

    static std::set<std::string> visible_cells()
    {
        std::set<std::string> names;
        for (const CDB_ATOM_NODE* atom : top().nodes(CDB_TRAVERSE::LOCAL))
            if (atom->is_ff() || atom->is_lcell())
                names.insert(atom->get_string_hpath());
        return names;
    }

    void expect_a_sound_result(const std::string& second)
    {
        EXPECT_FALSE(fdrgn_bbic_is_active());
        EXPECT_THAT(m_project.faults(), IsEmpty());
        EXPECT_EQ(m_project.layout_of_top(), m_first_fit);
        EXPECT_TRUE(same_behaviour(TEST_NETLIST(second).top(), top()));
    }

    // So small that the child would take hidden sites and wires if it could.
    TEST_PROJECT m_project{l_first, {.width = 8, .height = 6, .tracks = 8, .traits = {}}};
    std::optional<FITCC_ENV> m_env;
    std::vector<GID> m_first_fit;
    MSG_CAPTURE m_messages;
    MSG_DEBUG_CAPTURE m_debug{"FDRGN"};
};

TEST_F(BLACK_BOXING, HidesAllButTheLogicAroundTheBoundaries)
{
    refit();
    const ATOM_ID id = find_atom(top(), "rA")->get_id();
    const GID hidden_site = find_atom(top(), "p25")->get_location_index();
    const size_t full_size = top().size(CDB_TRAVERSE::LOCAL);
    const size_t full_routing = design().get_top_partition().get_routing()->get_live_count();
    ASSERT_TRUE(initialize());

    EXPECT_TRUE(m_messages.contains("Partition: root_partition"));
    EXPECT_THAT(visible_cells(), testing::UnorderedElementsAre("r0", "rA", "into", "side", "from", "rB", "rZ", "z"));
    EXPECT_EQ(find_atom(top(), "rA")->get_id(), id);
    EXPECT_TRUE(find_iterm(top(), "rA", INPUT_PORT::D)->is_gnd());
    EXPECT_TRUE(PLACE_DB::get()->is_reserved(hidden_site));
    EXPECT_LT(design().get_top_partition().get_routing()->get_live_count(), full_routing);
    EXPECT_THAT(route_find_unrouted(design().get_chip().get_routing(), top()), IsEmpty());

    const QDB_STATE& full = design().get_top_partition().get_state(PARTITION_STATE::DEFAULT);
    EXPECT_EQ(full.netlist->size(CDB_TRAVERSE::LOCAL), full_size);
    EXPECT_EQ(full.routing->get_live_count(), full_routing);
}

TEST_F(BLACK_BOXING, EveryStrategyRestoresALegalDesignWithTheTopUntouched)
{
    const CFG_OVERRIDE verify("bbic_debug_routing_push", "on");
    for (const auto& [key, value] : {std::pair{"bbic_keep_to_boundary_reg", "on"},
                                     {"bbic_keep_to_boundary_node", "on"},
                                     {"bbic_keep_to_boundary_reg", "off"},
                                     {"fdrgn_bbic_include_globals", "on"}}) {
        SCOPED_TRACE(key + std::string(value));
        const CFG_OVERRIDE strategy(key, value);
        refit();
        ASSERT_TRUE(initialize() && fdrgn_bbic_is_active());
        m_project.place_and_route();
        finalize();
        expect_a_sound_result(l_second);
    }
    EXPECT_TRUE(m_debug.contains("Push routing to partition c"));
    EXPECT_FALSE(m_debug.contains("Push routing to partition root_partition"));
}

TEST_F(BLACK_BOXING, APartitionWithoutNetlistIsNeitherPushedNorLinked)
{
    const CFG_OVERRIDE verify("bbic_debug_routing_push", "on");
    refit();
    QHD_PARTITION& empty =
        design().add_partition(design().get_name_root()->intern("empty"), design().get_top_partition(), {});
    ASSERT_TRUE(initialize() && fdrgn_bbic_is_active());
    m_project.place_and_route();
    finalize();

    expect_a_sound_result(l_second);
    EXPECT_FALSE(empty.has_netlist() || empty.has_routing());
    EXPECT_TRUE(m_debug.contains("Push routing to partition c"));
    EXPECT_FALSE(m_debug.contains("Push routing to partition empty"));
    EXPECT_FALSE(m_debug.contains("Missing GID"));
}

TEST_F(BLACK_BOXING, FabricRegistersAndWiresThroughTheChildSurvive)
{
    const auto varied = [](std::string blif) {
        for (const char* latch : {".latch p50 rA re clk 0", ".latch rB q1 re clk 0", ".latch p9 p10 re clk 0"}) {
            std::istringstream words(latch);
            std::string word, data, output;
            words >> word >> data >> output;
            boost::replace_first(blif, latch,
                                 ".subckt dff CLK=clk D=" + data + " Q=" + output + "\n.param PHYS_IMPL 401");
        }
        return boost::replace_first_copy(blif, ".names s x y\n1- 1\n-0 1", ".conn x y");
    };
    refit(varied(l_first), varied(l_second));
    ASSERT_TRUE(initialize());
    EXPECT_TRUE(visible_cells().contains("p50") && visible_cells().contains("q1") && !visible_cells().contains("p10"));
    m_project.place_and_route();
    finalize();
    expect_a_sound_result(varied(l_second));
}

TEST_F(BLACK_BOXING, AChildOutputMayBecomeAConstant)
{
    const auto with_wide_lut = [](const std::string& blif) {
        return boost::replace_first_copy(blif, ".names out rA from\n01 1\n10 1", ".names rA p7 p8 out from\n1010 1");
    };
    const std::string second =
        boost::replace_first_copy(with_wide_lut(l_second), ".names s x y\n1- 1\n-0 1", ".conn $false y");
    refit(with_wide_lut(l_first), second);
    initialize();
    m_project.place_and_route();
    finalize();

    EXPECT_THAT(m_project.faults(), IsEmpty());
    EXPECT_TRUE(same_behaviour(TEST_NETLIST(second).top(), top()));
}

TEST_F(BLACK_BOXING, PathsAcrossTheBoundaryAreTimedAsInTheFullDesign)
{
    const auto slacks = [] {
        std::vector<std::optional<PICOSECONDS>> values;
        for (const char* endpoint : {"c|s", "rB"})
            for (const STA_SCOPE& scope : {STA_SCOPE::setup(), STA_SCOPE::hold()})
                values.push_back(
                    STA_SLACK_CALCULATOR().get_worst_slack(find_iterm(top(), endpoint, INPUT_PORT::D), scope));
        return values;
    };
    refit();
    initialize();
    m_project.place_and_route();
    const auto reduced = slacks();
    finalize();

    EXPECT_TRUE(reduced.front());
    EXPECT_EQ(slacks(), reduced);
}

TEST_F(BLACK_BOXING, RefusalsLeaveTheDesignAlone)
{
    const auto expect_refusal = [this](const char* message, const std::function<bool()>& attempt) {
        const std::string checksum = m_project.checksum();
        m_messages.clear();
        EXPECT_TRUE(attempt());
        EXPECT_FALSE(fdrgn_bbic_is_active());
        EXPECT_EQ(m_project.checksum(), checksum);
        EXPECT_EQ(m_messages.messages().empty() ? "" : m_messages.messages().back().name(), message);
    };
    const auto plain = [] { return initialize(); };

    refit();
    expect_refusal("IFDRGN_BBIC_SPLIT_FIT_NOT_ALLOWED", [] { return initialize(true, true); });
    expect_refusal("IFDRGN_BBIC_FAST_FORWARD_NOT_ALLOWED", [] { return initialize(false, true); });
    expect_refusal("WFDRGN_BBIC_UNSUPPORTED_FAMILY_WARNING", [] { return initialize(false, false, FAMILY::NONE); });
    refit(l_first, l_first, {"root_partition", "c"});
    expect_refusal("WFDRGN_BBIC_DISABLED_ALL_PARTITIONS_PRESERVED", plain);
    refit(l_first, l_first, {"c"});
    expect_refusal("WFDRGN_BBIC_DISABLED_TOP_PARTITION_NOT_PRESERVED", plain);
    m_project->set_assignment(PROJECT_OPTION::FAST_PRESERVE, "OFF", "c");
    expect_refusal("", plain);
}

TEST_F(BLACK_BOXING, OnlyTheFinalSnapshotOrAShutdownEndsIt)
{
    refit();
    initialize();
    m_project.place_and_route();
    design().set_current_snapshot(SNAPSHOT::ROUTED);
    const QHD_PARTITION& partition = design().get_top_partition();

    fdrgn_bbic_restore_state();
    EXPECT_TRUE(fdrgn_bbic_is_active());
    EXPECT_EQ(partition.get_active_state(), PARTITION_STATE::DEFAULT);
    fdrgn_bbic_empty_state();
    EXPECT_EQ(partition.get_netlist(), &top());

    fdrgn_bbic_shutdown();
    EXPECT_FALSE(partition.has_state(PARTITION_STATE::BBIC_DEPOPULATED));
    expect_a_sound_result(l_second);
}

TEST_F(BLACK_BOXING, ReportsSeeTheFullDesignAndLeaveNoTrace)
{
    refit();
    design().add_partition(design().get_name_root()->intern("empty"), design().get_top_partition(), {});
    initialize();
    const std::string checksum = m_project.checksum();
    const QHD_PARTITION& child = *design().find_partition("c");
    {
        const CFG_OVERRIDE off("fdrgn_bbic_reporting", "off");
        const FDRGN_BBIC_REPORT scope(design());
        EXPECT_FALSE(visible_cells().contains("p25"));
    }
    {
        std::optional<CFG_OVERRIDE> off;
        const FDRGN_BBIC_REPORT outer(design());
        static_cast<void>(FDRGN_BBIC_REPORT(design()));
        EXPECT_TRUE(visible_cells().contains("p25"));
        EXPECT_EQ(find_iterm(top(), "from", INPUT_PORT::DATAA)->get_source(), find_oterm(top(), "c|y"));
        EXPECT_THAT(top().modifiable_nodes(), IsEmpty());
        off.emplace("fdrgn_bbic_reporting", "off");
    }
    EXPECT_EQ(m_project.checksum(), checksum);
    EXPECT_EQ(child.get_netlist()->get_parent_blackbox()->get_parent_netlist(), &top());
    EXPECT_EQ(child.get_active_state(), std::nullopt);
    EXPECT_TRUE(child.is_modifiable() && !top().is_modifiable());
}

TEST_F(BLACK_BOXING, AReopenedParentLosesItsRoutesIntoAndOutOfTheChild)
{
    const auto routes_to = [](const char* atom, INPUT_PORT port) {
        return design().get_top_partition().get_routing()->find(find_iterm(top(), atom, port)) != RECORD_ID::NONE;
    };
    const auto sinks_of_into = [] {
        const CDB_RE_ROUTING& routing = *design().get_top_partition().get_routing();
        return routing.leaves(routing.find(find_oterm(top(), "into"))).size();
    };
    const auto with_far_sink = [](const std::string& blif) {
        return boost::replace_first_copy(blif, ".latch into side re clk 0", ".names into side\n0 1");
    };
    const auto network_sizes = [this](const char* label) {
        std::smatch match;
        const std::regex pattern(std::string(label) + R"(: blc=(\d+), fcd=(\d+), crf=(\d+))");
        if (!std::regex_search(m_debug.text(), match, pattern))
            return -1;
        return std::stoi(match[1]) + std::stoi(match[2]) + std::stoi(match[3]);
    };
    refit(with_far_sink(l_first), with_far_sink(l_second));
    remove_cross_partition_routing();
    EXPECT_TRUE(routes_to("from", INPUT_PORT::DATAA));
    EXPECT_GT(sinks_of_into(), 1U);
    EXPECT_EQ(network_sizes("BEFORE"), -1);

    m_project->set_assignment(PROJECT_OPTION::PARTITION, "default", "c");
    refit(with_far_sink(l_first), with_far_sink(l_second));
    remove_cross_partition_routing();
    EXPECT_LT(network_sizes("AFTER"), network_sizes("BEFORE"));
    EXPECT_GT(network_sizes("AFTER"), 0);
    EXPECT_FALSE(routes_to("from", INPUT_PORT::DATAA));
    EXPECT_EQ(sinks_of_into(), 1U);
    EXPECT_TRUE(routes_to("side", INPUT_PORT::DATAA) && routes_to("rA", INPUT_PORT::CLK));

    initialize();
    m_project.place_and_route();
    finalize();
    expect_a_sound_result(with_far_sink(l_second));
    EXPECT_TRUE(top().is_modifiable());
}

TEST_F(BLACK_BOXING, AllReopenedParentsBecomeWritable)
{
    const auto nested = [](const std::string& blif) {
        return boost::replace_first_copy(blif, ".subckt child clk=clk x=into y=out\n.cname c",
                                         ".subckt child clk=clk x=into y=mid\n.cname c\n"
                                         ".subckt shell clk=clk x=mid y=out\n.cname w") +
               ".model shell\n.inputs clk x\n.outputs y\n.subckt child clk=clk x=x y=y\n.cname c\n.end\n";
    };
    for (const char* instance : {"c", "w", "w|c"})
        m_project->set_assignment(PROJECT_OPTION::PARTITION, "default", instance);
    refit(nested(l_first), nested(l_second), {"root_partition", "w"});
    initialize();
    m_project.place_and_route();
    finalize();

    expect_a_sound_result(nested(l_second));
    EXPECT_TRUE(top().is_modifiable() && design().find_partition("w")->is_modifiable());
}

TEST_F(BLACK_BOXING, AnEmptyKeepSetLeavesOnlyCutBoxesAndPorts)
{
    refit();
    QHD_PARTITION& partition = design().get_top_partition();
    bbic_create_depopulated_state(partition, {}, {});

    for (const CDB_ATOM_NODE* atom : partition.get_netlist()->nodes(CDB_TRAVERSE::LOCAL))
        EXPECT_TRUE((atom->is_box() || atom->is_port()) && !atom->has_fanin(CDB_TRAVERSE::LOCAL));
    EXPECT_TRUE(partition.get_routing()->empty());
    partition.set_active_state(PARTITION_STATE::DEFAULT);

    CDB_RE_PRESSLACK_CONTAINER slacks;
    for (size_t index : {1, 2, 3})
        slacks.add({routing_gid(index)});
    bbic_preserve_hidden_slack_records(design().get_chip(), {routing_gid(2)}, slacks);
    EXPECT_TRUE(m_debug.contains("BBIC Preserved 2 slack records on hidden routing"));
}

// Relinking gives the placement database the design again in any case. What black-boxing hides is reserved on it only
// when it held the design before; at the restore nothing is hidden any more, so the debug line is all that differs.
TEST_F(BLACK_BOXING, OnlyAPlacementDatabaseThatHeldTheDesignIsToldWhatIsHidden)
{
    constexpr std::string_view PUSH = "BBIC is pushing new data to the PLACE_DB Singleton.";
    for (const bool is_initialized : {true, false}) {
        SCOPED_TRACE(is_initialized);
        refit();
        const GID hidden_site = find_atom(top(), "p25")->get_location_index();
        if (!is_initialized)
            PLACE_DB::get()->attach(nullptr);
        m_debug.clear();
        ASSERT_TRUE(initialize() && fdrgn_bbic_is_active());
        EXPECT_TRUE(PLACE_DB::get()->is_initialized());
        EXPECT_EQ(PLACE_DB::get()->is_reserved(hidden_site), is_initialized);
        EXPECT_EQ(m_debug.contains(PUSH), is_initialized);
    }
    for (const bool is_initialized : {true, false}) {
        SCOPED_TRACE(is_initialized);
        refit();
        initialize();
        m_project.place_and_route();
        if (!is_initialized)
            PLACE_DB::get()->attach(nullptr);
        m_debug.clear();
        finalize();
        EXPECT_EQ(m_debug.contains(PUSH), is_initialized);
        expect_a_sound_result(l_second);
    }
}

} // namespace
