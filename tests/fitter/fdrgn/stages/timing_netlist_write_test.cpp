#include "fitter/fdrgn/hold/fdrgn_finalize_parasitics.h"
#include "fitter/fdrgn/stages/fdrgn_main.h"
#include "platform/core/debug_channel.h"
#include "platform/fitter/fitcc_tdc_utility.h"
#include "platform/timing/tdc_taint_manager.h"
#include "tests/support/test_fit.h"
#include "tests/support/test_netlist.h"

#include <gmock/gmock.h>

namespace {

const std::string CIRCUIT = random_blif({});

enum class STORED { NONE, KEPT };

STORED stored()
{
    return FITCC_TDC_UTILITY::tdb_netlist_exists_on_disk() ? STORED::KEPT : STORED::NONE;
}

int count_lines(const std::string& text, std::string_view piece)
{
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

// The write of a stage, called as the host calls it, on a design that is made to produce `snapshot`.
STORED write(SNAPSHOT snapshot, bool pass_request, bool always, bool was_stored = false)
{
    FITCC_TDC_UTILITY::delete_tdb_netlist_from_disk();
    if (was_stored)
        FITCC_TDC_UTILITY::write_tdb_netlist_to_disk();
    QHD_DESIGN::current().set_current_snapshot(snapshot);
    EXPECT_TRUE(fdrgn_write_out_tdb_netlist(pass_request, always));
    return stored();
}

// Without intermediate snapshots, which is how every process here begins.
TEST(TimingNetlistWrite, KeepsItForTheFinalSnapshotOnlyAndNotTwice)
{
    TEST_FIT fit(CIRCUIT);
    ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
    ASSERT_TRUE(FITCC_TDC_UTILITY::has_tdb_netlist());

    EXPECT_EQ(write(SNAPSHOT::PLACED, true, false), STORED::NONE);
    EXPECT_EQ(write(SNAPSHOT::FINAL, false, true), STORED::KEPT);
    {
        const CFG_OVERRIDE reports("fdrgn_finalize_create_sta_reports", "on");
        EXPECT_EQ(write(SNAPSHOT::FINAL, false, true, true), STORED::NONE);
    }
    // Hold repair on parasitics has kept it already, and what it kept stays.
    FDRGN_FINALIZE_PARASITICS::has_written_out_tdb = true;
    EXPECT_EQ(write(SNAPSHOT::FINAL, false, true), STORED::NONE);
    EXPECT_EQ(write(SNAPSHOT::FINAL, false, true, true), STORED::KEPT);
    FDRGN_FINALIZE_PARASITICS::has_written_out_tdb = false;
}

// The request builds a timing netlist where there is none, except on a family with fabric registers.
TEST(TimingNetlistWrite, BuildsOneToKeepOnlyWhereAskedAndNoFabricRegistersRetime)
{
    for (const FAMILY family : {FAMILY::KR, FAMILY::VH_50}) {
        SCOPED_TRACE(enum_number(family));
        TEST_FIT fit(CIRCUIT, {.family = family});
        ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
        const std::string before = fit.checksum();

        FITCC_TDC_UTILITY::delete_tdb_netlist_in_memory();
        EXPECT_EQ(write(SNAPSHOT::FINAL, false, true), STORED::NONE);
        EXPECT_FALSE(FITCC_TDC_UTILITY::has_tdb_netlist());
        EXPECT_EQ(write(SNAPSHOT::FINAL, true, true), family == FAMILY::KR ? STORED::NONE : STORED::KEPT);
        EXPECT_EQ(FITCC_TDC_UTILITY::has_tdb_netlist(), family != FAMILY::KR);
        EXPECT_EQ(fit.checksum(), before);
    }
}

TEST(TimingNetlistWrite, TheFastForwardSnapshotKeepsItOnlyIfAskedAndForgetsItsTaints)
{
    const CFG_OVERRIDE intermediate("fit2_force_intermediate_snapshot_write", "on");
    TEST_FIT fit(CIRCUIT);
    ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
    EXPECT_EQ(write(SNAPSHOT::ROUTED, true, false), STORED::KEPT);
    EXPECT_EQ(write(SNAPSHOT::FASTFORWARD, true, false), STORED::NONE);

    const CFG_OVERRIDE keep("fastforward_write_tdb_netlist_to_disk", "on");
    TDC_ATOM_NETLIST_TAINT_MANAGER& taints = *tdc_get_atom_netlist_taint_manager();
    const std::vector<CDB_ATOM_NODE*> atoms = fit.top().nodes();
    for (const auto& [limit, listed] : {std::pair{"1", 2}, std::pair{"-1", 4}, std::pair{"0", 1}}) {
        SCOPED_TRACE(limit);
        const CFG_OVERRIDE debug_limit("fitcc_kr_taint_debug", limit);
        for (size_t n = 0; n < 4; ++n)
            taints.taint_atom(atoms[n]->get_id());
        const MSG_DEBUG_CAPTURE debug("FDRGN");
        EXPECT_EQ(write(SNAPSHOT::FASTFORWARD, true, false), STORED::KEPT);
        EXPECT_TRUE(debug.contains("Ignoring taints for EA flow"));
        EXPECT_EQ(count_lines(debug.text(), "was tainted: "), listed);
        EXPECT_TRUE(debug.contains(
            fmt::format("Atom {} was tainted: {}", index_of(atoms[0]->get_id()), atoms[0]->get_string_hpath())));
        EXPECT_TRUE(taints.get_set_of_tainted_atom_ids().empty());
        EXPECT_TRUE(taints.tdc_reflects_atom_netlist_exactly());
    }
}

} // namespace
