#include "platform/core/debug_channel.h"
#include "platform/core/random.h"
#include "platform/device/dev_device.h"
#include "platform/engines/editor/vcm.h"
#include "platform/netlist/cut_lcell_util.h"
#include "platform/placement/place_db.h"
#include "platform/routing/connections.h"
#include "platform/timing/sta_slack_calculator.h"
#include "platform/timing/tdb_manager.h"
#include "tests/support/simulator.h"
#include "tests/support/test_chip.h"

#include <gmock/gmock.h>

using STATUS = VCM_IMPLEMENT_STATUS;
using testing::IsEmpty;

namespace {

uint64_t slack_cookie()
{
    return sta_debug_compute_outgoing_slack_cookie(TDB_MANAGER::get()->get_or_create_tdb_netlist());
}

uint64_t slack_cookie_from_scratch()
{
    return sta_debug_compute_outgoing_slack_cookie(*TDB_MANAGER::get()->analyze_from_scratch());
}

/// Random edits that keep the logic function. Some of them cannot be implemented.
class RANDOM_EDITOR {
public:
    RANDOM_EDITOR(TEST_CHIP& design, VCM& vcm) : m_design(design), m_vcm(vcm) {}

    void edit()
    {
        std::vector<CDB_ATOM_NODE*> cells = m_design.top().nodes();
        std::erase_if(cells, [](const CDB_ATOM_NODE* atom) { return !atom->is_lcell() && !atom->is_ff(); });
        CDB_ATOM_NODE* cell = m_random.pick(cells);
        switch (m_random.below(5)) {
        case 0: return move_near(cell);
        case 1: return move_anywhere(cell);
        case 2: return cell->is_ff() ? change_mode(cell) : remove_if_wire(cell);
        case 3: return insert_wire(m_random.pick(cell->iterms()));
        default: return m_vcm.reroute(m_random.pick(cell->iterms()));
        }
    }

private:
    void move_near(CDB_ATOM_NODE* cell)
    {
        const XY at = *PLACE_DB::get()->get_base_xy_from_atom(cell);
        const auto found =
            m_vcm.find_location_at_xy(cell, {at.x + m_random.between(-2, 2), at.y + m_random.between(-2, 2)});
        if (found.is_success()) {
            EXPECT_TRUE(m_vcm.set_location(cell, found.gid));
        }
    }

    void move_anywhere(CDB_ATOM_NODE* cell)
    {
        m_vcm.set_location(cell, block_gid(m_random.below(m_design.chip().get_device().get_place_info().size())));
    }

    void change_mode(CDB_ATOM_NODE* ff)
    {
        m_vcm.set_location(ff, GID::NONE);
        ff->set_mode(ff->is_route_register() ? ATOM_MODE::ALE_FF : ATOM_MODE::DEV_PHYS_IMPL_HIPI);
    }

    void insert_wire(CDB_ATOM_ITERM* sink)
    {
        if (sink->is_global() || !sink->get_source())
            return;
        CDB_ATOM_NETLIST* netlist = sink->get_my_node()->get_parent_netlist();
        CDB_ATOM_NODE* wire = CUT_LCELL_UTIL::create_wire_lcell_atom(
            netlist, netlist->get_namespace().get_root()->create_synthesized_name("wire"));
        VCM_CONNECTION connection = m_vcm.disconnect(sink, m_random.chance(0.5));
        m_vcm.connect(std::exchange(connection.source, wire->get_single_oterm()), wire->iterms().front());
        m_vcm.connect(connection);
    }

    // Behind the editor's back.
    static void remove_if_wire(CDB_ATOM_NODE* cell)
    {
        if (!cell->get_string_hpath().starts_with("wire"))
            return;
        for (CDB_ATOM_ITERM* sink : cell->get_single_oterm()->fanout())
            sink->connect_to(cell->iterms().front()->get_source());
        cell->get_parent_netlist()->remove_node(cell);
    }

    TEST_CHIP& m_design;
    VCM& m_vcm;
    GEN_RANDOM m_random;
};

constexpr std::string_view SMALL_DESIGN = R"(
    .inputs clk a b c d e f
    .outputs y z
    .names a b c d e f six
    111111 1
    .names a b g
    11 1
    .latch g r re clk 0
    .latch r s re clk 0
    .names s six y
    11 1
    .names c z
    0 1)";

} // namespace

TEST(Editor, RandomEditsAreImplementedLegallyAndUndoneExactly)
{
    TEST_CHIP design(random_blif({.luts = 80, .registers = 40}));
    design.fit();
    const SIMULATOR original(design.top());
    const std::string first_checksum = design.checksum();
    const uint64_t first_slacks = slack_cookie();

    VCM vcm(VCM_STATE::ROUTED);
    RANDOM_EDITOR editor(design, vcm);
    const VCM_IMPLEMENT_ARGS args{.do_placement = true};
    int implemented = 0;
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        const std::string checksum = design.checksum();
        const uint64_t slacks = slack_cookie();
        const CHECKPOINT_ID checkpoint = vcm.get_checkpoint_id();
        editor.edit();
        const bool ok = vcm.implement(&args).is_ok();
        if (ok) {
            ++implemented;
            ASSERT_THAT(design.faults(), IsEmpty());
            ASSERT_EQ(slack_cookie(), slack_cookie_from_scratch());
        }
        if (!ok || step % 4 == 0) {
            vcm.restore_checkpoint(checkpoint);
            ASSERT_EQ(design.checksum(), checksum);
            ASSERT_EQ(slack_cookie(), slacks);
        }
    }
    EXPECT_GT(implemented, 500);
    EXPECT_TRUE(same_behaviour(original, design.top()));

    vcm.undo_all();
    EXPECT_EQ(design.checksum(), first_checksum);
    EXPECT_EQ(slack_cookie(), first_slacks);
    EXPECT_THAT(vcm.get_modified_atoms().modified, IsEmpty());
}

TEST(Editor, AFailureNamesItsCauseAndChangesNothing)
{
    TEST_CHIP design(SMALL_DESIGN);
    design.fit();
    VCM vcm(VCM_STATE::ROUTED);
    const auto into_fabric = [&](std::string_view name) {
        vcm.set_location(design.atom(name), GID::NONE);
        design.atom(name)->set_mode(ATOM_MODE::DEV_PHYS_IMPL_HIPI);
    };
    const auto protect = [&](std::string_view name) {
        design.atom(name)->set_parameter(ATOM_PARAMETER::TIMING_DONT_TOUCH, 1);
    };

    const std::vector<std::pair<STATUS, std::function<void()>>> cases{
        {STATUS::INCOMPLETE_PLACEMENT, [&] { vcm.set_location(design.atom("g"), GID::NONE); }},
        {STATUS::ALM_ILLEGAL,
         [&] {
             const GID six = design.atom("six")->get_location_index();
             const int z = design.chip().get_device().get_place_info().get_block(six)->z;
             design.atom("z")->set_location_index(block_gid(index_of(six) + (z % 6 == 0 ? 3 : -3)));
         }},
        {STATUS::NON_GLOBAL_HIPI_CLOCK,
         [&] {
             into_fabric("s");
             vcm.connect(design.oterm("z"), design.iterm("s", INPUT_PORT::CLK));
         }},
        {STATUS::GLOBAL_NOT_ROUTED,
         [&] {
             into_fabric("s");
             vcm.connect(design.oterm("z"), design.iterm("s", INPUT_PORT::CLK), false, true);
         }},
        {STATUS::HIPI_PLACEMENT_FAILED,
         [&] {
             into_fabric("s");
             vcm.disconnect(design.iterm("y", INPUT_PORT::DATAA), true);
         }},
        {STATUS::DONT_TOUCH_NODE,
         [&] {
             protect("g");
             vcm.disconnect(design.iterm("g", INPUT_PORT::DATAA), true);
         }},
        {STATUS::DONT_TOUCH_ROUTING,
         [&] {
             protect("six");
             vcm.reroute(design.iterm("y", INPUT_PORT::DATAB));
         }},
        {STATUS::PERIPHERY_CHANGE, [&] { vcm.delete_atom(design.atom("f~input")); }},
        {STATUS::NO_ROUTE,
         [&] {
             const CDB_RE_ROUTING& routing = design.routing();
             CDB_ATOM_ITERM* sink = design.iterm("z", INPUT_PORT::DATAA);
             const GID mux = routing.get_gid(routing.get_parent(routing.get_parent(routing.find(sink))));
             vcm.connect(design.oterm("d~input"), sink);
             PLACE_DB::get()->set_reserved({mux});
         }},
    };
    for (const auto& [expected, edit] : cases) {
        SCOPED_TRACE(enum_name(expected));
        edit();
        const std::string edited = design.checksum();
        EXPECT_EQ(vcm.implement().status, expected);
        EXPECT_EQ(design.checksum(), edited);
        EXPECT_EQ(vcm.implement().status, expected) << "the edit should still be pending";
        vcm.undo_all();
        EXPECT_TRUE(vcm.implement().is_ok());
    }
}

TEST(Editor, ANewEditorFinishesWhatTheLastOneLeft)
{
    TEST_CHIP design(SMALL_DESIGN);
    design.fit();
    {
        VCM vcm(VCM_STATE::ROUTED);
        vcm.connect(design.oterm("z"), design.iterm("y", INPUT_PORT::DATAB));
        vcm.delete_atom(design.atom("six"));
    }
    EXPECT_THAT(design.faults(), testing::Not(IsEmpty()));
    EXPECT_TRUE(VCM(VCM_STATE::ROUTED).implement().is_ok());
    EXPECT_THAT(design.faults(), IsEmpty());
}

// An editor searches the whole design for what is unplaced or unrouted, unless the last one left the design finished
// and nothing has changed since.
TEST(Editor, ANewEditorSearchesTheDesignOnlyWhereItMayBeUnfinished)
{
    TEST_CHIP design(SMALL_DESIGN);
    design.fit();
    const auto searches = [] {
        const MSG_DEBUG_CAPTURE trace("VCM");
        const VCM vcm(VCM_STATE::ROUTED);
        return trace.contains("looking through the whole design");
    };
    const std::vector<std::tuple<std::string_view, std::function<void()>, bool>> cases{
        {"nothing changed", [] {}, false},
        {"an edit implemented",
         [&] {
             VCM vcm(VCM_STATE::ROUTED);
             vcm.reroute(design.iterm("y", INPUT_PORT::DATAA));
             ASSERT_TRUE(vcm.implement().is_ok());
         },
         false},
        {"an edit left pending",
         [&] { VCM(VCM_STATE::ROUTED).connect(design.oterm("z"), design.iterm("y", INPUT_PORT::DATAB)); }, true},
        {"an edit undone",
         [&] {
             VCM vcm(VCM_STATE::ROUTED);
             const CHECKPOINT_ID before = vcm.get_checkpoint_id();
             vcm.reroute(design.iterm("y", INPUT_PORT::DATAA));
             ASSERT_TRUE(vcm.implement().is_ok());
             vcm.restore_checkpoint(before);
         },
         true},
        {"a change without an editor", [&] { design.atom("r")->set_location_index(GID::NONE); }, true},
        {"an editor of another state", [] { const VCM vcm(VCM_STATE::PLACED); }, true},
    };
    const VCM_IMPLEMENT_ARGS finish{.do_placement = true};
    for (const auto& [name, change, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(VCM(VCM_STATE::ROUTED).implement(&finish).is_ok());
        ASSERT_FALSE(searches()) << "the design was left finished";
        change();
        EXPECT_EQ(searches(), expected);
    }
    EXPECT_TRUE(VCM(VCM_STATE::ROUTED).implement(&finish).is_ok());
    EXPECT_THAT(design.faults(), IsEmpty());
}

TEST(Editor, ARestoreReportsTheAtomsThatCameAndWent)
{
    TEST_CHIP design(SMALL_DESIGN);
    design.fit();
    VCM vcm(VCM_STATE::ROUTED);
    CDB_ATOM_NODE* six = design.atom("six");
    CDB_ATOM_NODE* copy = vcm.duplicate_atom(six, nullptr, ATOM_MODE::NONE);
    vcm.delete_atom(vcm.duplicate_atom(six, nullptr, ATOM_MODE::NONE));
    vcm.delete_atom(six);
    const CHECKPOINT_ID stale = vcm.get_checkpoint_id();

    const VCM_RESTORE_RESULT result = vcm.undo_all();
    EXPECT_THAT(result.created_atoms, testing::ElementsAre(six));
    EXPECT_THAT(result.deleted_atoms, testing::ElementsAre(copy));
    const std::string checksum = design.checksum();
    vcm.restore_checkpoint(stale);
    EXPECT_EQ(design.checksum(), checksum);
}
