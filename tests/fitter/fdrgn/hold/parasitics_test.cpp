#include "fitter/fdrgn/hold/fdrgn_finalize_parasitics.h"
#include "fitter/fdrgn/hold/fdrgn_parasitics_corners.h"
#include "platform/engines/editor/vcm.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/timing/tdb_manager.h"
#include "tests/fitter/fdrgn/hold/routed_design.h"

#include <gmock/gmock.h>

using testing::HasSubstr;

namespace {

bool fix_parasitics()
{
    return FDRGN_FINALIZE_PARASITICS::run(ROUTED_DESIGN::env(), {}, 0);
}

const std::set<GID>& dangling_wires()
{
    return QHD_DESIGN::current().get_top_partition().get_state().dangling_wires;
}

void make_all_fail(int pairs, PICOSECONDS slack)
{
    for (int n = 0; n < pairs; ++n)
        ROUTED_DESIGN::skew_to(ROUTED_DESIGN::input("t" + std::to_string(n)), slack);
}

} // namespace

TEST(PARASITICS, SpareWiresMendASmallViolation)
{
    const ROUTED_DESIGN design(register_pairs_blif(2));
    const CDB_RE_ROUTING before = design.chip().get_routing();
    make_all_fail(1, -8);

    EXPECT_TRUE(fix_parasitics());
    EXPECT_THAT(design.debug.text(), HasSubstr("All hold failures are fixed."));
    EXPECT_THAT(design.worst_hold(), testing::AllOf(testing::Ge(0), testing::Le(5)));
    EXPECT_EQ(design.chip().get_routing().get_live_count(), before.get_live_count() + dangling_wires().size());
    for (const GID wire : dangling_wires())
        EXPECT_TRUE(!before.is_used(wire) && design.chip().get_routing().is_used(wire));
    EXPECT_TRUE(design.is_sound());
}

TEST(PARASITICS, ResultDoesNotDependOnHowTheSearchIsDivided)
{
    constexpr int PAIRS = 50;
    std::set<std::string> results;
    for (const std::string_view items : {"1", "8", "5000"}) {
        const CFG_OVERRIDE threads("route_fixup_flow_parasitics_num_parallel_threads", items);
        const ROUTED_DESIGN design(register_pairs_blif(PAIRS));
        make_all_fail(PAIRS, -2);
        fix_parasitics();
        EXPECT_LT(design.fresh_summary(STA_SCOPE::hold()).failing_endpoints, PAIRS / 2);
        EXPECT_TRUE(design.is_sound());

        std::string result = design.checksum();
        for (const CDB_RE_PRESSLACK& slack : design.chip().get_preserved_router_slacks().records())
            result += stl_sprintf(" %u:%g", format_as(slack.gid), slack.hold_slack);
        EXPECT_THAT(result, HasSubstr(":"));
        results.insert(result);
    }
    EXPECT_EQ(results.size(), 1U);
}

TEST(PARASITICS, AddsNothingWhereItMayNot)
{
    constexpr TDB_CORNER CORNER = TDB_CORNER::FAST_COLD;
    const struct {
        PICOSECONDS slack;
        void (*prepare)();
        const char* line;
    } cases[] = {
        {-201, [] {}, "Not fixing big hold violations. Skip."},
        {-200, [] { ROUTED_DESIGN::reserve_wires(false); }, "is blacklisted. Skip."},
        {-1, [] { ROUTED_DESIGN::chip().get_atom_netlist()->set_modifiable(false); }, "not fixable by PR requirement"},
        {-1, [] { ROUTED_DESIGN::input("t0")->set_global(GLOBAL_TYPE::GLOBAL_CLOCK); }, "on global clock routing"},
    };
    for (const auto& row : cases) {
        const ROUTED_DESIGN design(register_pairs_blif(1));
        design.skew_to(design.input("t0"), row.slack, CORNER);
        row.prepare();
        const std::string before = design.checksum();
        EXPECT_FALSE(FDRGN_FINALIZE_PARASITICS::run(design.env(), {CORNER, CORNER}, 0)) << row.line;
        EXPECT_THAT(design.debug.text(), HasSubstr(row.line));
        EXPECT_EQ(design.checksum(), before) << row.line;
    }
}

TEST(PARASITICS, StopsAtTooManyFailuresAndAfterTheRouterGaveUp)
{
    const ROUTED_DESIGN design(register_pairs_blif(3));
    make_all_fail(3, -3);
    const std::string before = design.checksum();

    RAPID_RECOMPILE_OP::set_spar_give_up_flag(true);
    EXPECT_TRUE(fix_parasitics());
    EXPECT_FALSE(RAPID_RECOMPILE_OP::did_spar_give_up());
    EXPECT_TRUE(std::exchange(FDRGN_FINALIZE_PARASITICS::has_written_out_tdb, false));

    const CFG_OVERRIDE limit("route_fixup_flow_parasitics_max_num_failures_to_fix", "2");
    EXPECT_FALSE(fix_parasitics());
    EXPECT_THAT(design.debug.text(), HasSubstr("\n0 dangling wires were added to fix hold failures."));
    EXPECT_EQ(design.checksum(), before);
}

TEST(PARASITICS, SettingsSelectTheCorners)
{
    using enum TDB_CORNER;
    EXPECT_THAT(PARASITICS_CORNER_FILTER().select(), testing::ElementsAreArray(TDB_CORNERS));
    EXPECT_THAT((PARASITICS_CORNER_FILTER{.has_vid_corners = true, .vid_slow_cold = 2}.select()),
                testing::ElementsAre(SLOW_HOT, FAST_HOT, FAST_COLD));
    EXPECT_THAT((PARASITICS_CORNER_FILTER{.millivolts = 800, .vid_slow_cold = 0}.select()), testing::IsEmpty());
}

TEST(INCREMENTAL_DAT, WorksOffTheModifiedAtomsOnce)
{
    const ROUTED_DESIGN design(register_pairs_blif(2));
    const auto run = [] { return FDRGN_FINALIZE_PARASITICS::run_incremental_dat_after_spar(ROUTED_DESIGN::env()); };
    const CFG_OVERRIDE verify("fdrgn_verify_skipped_read_sdc", "on");
    ASSERT_TRUE(RAPID_RECOMPILE_OP::parse_recompile_argument("routed -hold_fixup"));
    make_all_fail(1, -100);

    VCM vcm(VCM_STATE::ROUTED);
    const VCM_IMPLEMENT_ARGS slower{.delay_budgets = {{design.input("t0"), {{.min = 900}}}}};
    vcm.reroute(design.input("t0"));
    ASSERT_TRUE(vcm.implement(&slower).is_ok());
    RAPID_RECOMPILE_OP::get_spar_modified_atom_ids() = {design.atom("t0")->get_id()};

    EXPECT_TRUE(run());
    EXPECT_EQ(sta_debug_compute_outgoing_slack_cookie(*TDB_MANAGER::get()->get_tdb_netlist()),
              sta_debug_compute_outgoing_slack_cookie(*TDB_MANAGER::get()->analyze_from_scratch()));
    EXPECT_FALSE(run());
    RAPID_RECOMPILE_OP::reset();
}
