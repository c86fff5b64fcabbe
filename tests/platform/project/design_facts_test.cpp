#include "platform/core/messages.h"
#include "platform/core/settings.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/project/design_facts.h"
#include "platform/project/qhd_partition.h"
#include "platform/project/uncommitted_changes.h"
#include "platform/tcl/package.h"
#include "tests/support/test_netlist.h"
#include "tests/support/test_project.h"

#include <gtest/gtest.h>

namespace {

// A watch of changes and an undo history that the commands below steer, so that each can break one fact on purpose.
int64_t l_counted = 0;
QHD_UNDO_POSITION l_position;
CHECKPOINT_ID l_checkpoint_zero = 0;

CDB_ATOM_NODE* lut()
{
    return find_atom(*QHD_DESIGN::current().get_top_netlist(), "into");
}

QDB_STATE& top_state()
{
    return QHD_DESIGN::current().find_partition(QHD_PARTITION::TOP_NAME)->get_state();
}

int edit(ATCL_ARGS& args)
{
    lut()->set_lutmask(lut()->get_lutmask() ^ 1);
    return args.ok();
}

const ATCL_GLOBAL_COMMANDS l_commands({
    {"quiet_edit", edit, ""},
    {"counted_edit", [](ATCL_ARGS& args) { return (++l_counted, edit(args)); }, ""},
    {"phantom_change", [](ATCL_ARGS& args) { return (++l_counted, args.ok()); }, ""},
    {"checkpointed_edit",
     [](ATCL_ARGS& args) {
         l_checkpoint_zero = CDB_JOURNAL::get().get_checkpoint();
         ++l_counted;
         ++l_position.checkpoint;
         return edit(args);
     },
     ""},
    {"revert",
     [](ATCL_ARGS& args) {
         CDB_JOURNAL::get().restore(l_checkpoint_zero);
         l_counted = 0;
         l_position.checkpoint = 0;
         msg_info("Reverted to checkpoint 0");
         return args.ok();
     },
     ""},
    {"revert_in_words",
     [](ATCL_ARGS& args) {
         l_position.checkpoint = 0;
         msg_info("Reverted to checkpoint 0");
         return args.ok();
     },
     ""},
});

struct DESIGN_FACTS : testing::Test {
    DESIGN_FACTS()
    {
        GTEST_FLAG_SET(death_test_style, "fast");
        l_counted = 0;
        l_position = {};
        qhd_set_change_watch({.count = [] { return l_counted; },
                              .noted = [] { return l_counted; },
                              .settle =
                                  [] {
                                      l_counted = 0;
                                      qhd_note_design_baseline();
                                  }});
        qhd_set_undo_position([] { return l_position; });
        project.fit();
        qhd_settle_loaded_design();
    }
    ~DESIGN_FACTS() override
    {
        qhd_set_change_watch({});
        qhd_set_undo_position(nullptr);
    }

    int call(std::string_view script) const { return atcl_tcl_eval(tcl.get(), script); }

    CFG_OVERRIDE checks{"qhd_check_design_facts", "changes,unchanged,restores"};
    TEST_PROJECT project{pipeline_around_child_blif(1, "01 1")};
    const ATCL_INTERPRETER tcl;
    const CDB_JOURNAL::SESSION journal;
};

TEST_F(DESIGN_FACTS, AChangeThatIsNotCountedIsAnInternalError)
{
    EXPECT_EQ(call("counted_edit"), TCL_OK);
    qhd_settle_loaded_design(); // as a commit does
    EXPECT_EXIT(call("quiet_edit"), testing::ExitedWithCode(70),
                "After quiet_edit: the design differs from the one that was loaded or last committed, yet no change "
                "is counted");
}

TEST_F(DESIGN_FACTS, ACountedChangeThatChangedNothingIsAnInternalError)
{
    EXPECT_EQ(call("counted_edit; counted_edit"), TCL_OK); // the second takes back the first, and may still count
    EXPECT_EQ(call("phantom_change"), TCL_OK);
    qhd_settle_loaded_design();
    EXPECT_EXIT(call("phantom_change"), testing::ExitedWithCode(70),
                "After phantom_change: 1 changes are counted, yet the design is the one that was loaded or last "
                "committed");
}

TEST_F(DESIGN_FACTS, ARestoreThatDoesNotGiveBackItsCheckpointIsAnInternalError)
{
    EXPECT_EQ(call("checkpointed_edit; revert; checkpointed_edit"), TCL_OK);
    EXPECT_EXIT(call("revert_in_words"), testing::ExitedWithCode(70),
                "After revert_in_words: it said \"Reverted to checkpoint 0\", yet the design is not the one that "
                "checkpoint 0 had");
    // Also when the change that the restore leaves in place was made without a checkpoint.
    EXPECT_EQ(call("revert"), TCL_OK);
    EXPECT_EQ(call("counted_edit"), TCL_OK);
    EXPECT_EXIT(call("revert_in_words"), testing::ExitedWithCode(70), "not the one that checkpoint 0 had");
}

// The rule that a read-only partition takes no edit is the setters'; an edit that goes round it is seen.
TEST_F(DESIGN_FACTS, AReadOnlyPartitionThatDiffersIsAnInternalError)
{
    const CFG_OVERRIDE read_only("qhd_check_design_facts", "read_only");
    top_state().set_read_only(true);
    qhd_settle_loaded_design(); // as a load that makes it read-only does
    const ATCL_GLOBAL_COMMANDS around({{"edit_around_the_rule",
                                        [](ATCL_ARGS& args) {
                                            top_state().set_read_only(false);
                                            lut()->set_lutmask(lut()->get_lutmask() ^ 1);
                                            top_state().set_read_only(true);
                                            return args.ok();
                                        },
                                        ""}});
    EXPECT_EXIT(call("edit_around_the_rule"), testing::ExitedWithCode(70),
                "After edit_around_the_rule: partition root_partition is read-only, yet it differs from what the last "
                "load or commit left of it");
}

TEST_F(DESIGN_FACTS, ADesignHeldForEditingFromAnotherSnapshotThanItsLoadNamedIsAnInternalError)
{
    const CFG_OVERRIDE loads("qhd_check_design_facts", "loads");
    qhd_set_edit_session(
        {.committer = [] { return "commit_it"; }, .named_snapshot = [] { return std::optional(SNAPSHOT::PLACED); }});
    EXPECT_EXIT(call("quiet_edit"), testing::ExitedWithCode(70),
                "After quiet_edit: the design that is loaded for editing came from the final snapshot, yet its load "
                "named the placed snapshot and no change is counted");
    qhd_set_edit_session({});
}

TEST_F(DESIGN_FACTS, NestedCallsAreCheckedWithTheOutermost)
{
    // What a nested call breaks for a moment, the one around it mends before it ends.
    const ATCL_GLOBAL_COMMANDS outer({{"edit_then_count",
                                       [](ATCL_ARGS& args) {
                                           eval_words(args.interp(), {"quiet_edit"});
                                           ++l_counted;
                                           return args.ok();
                                       },
                                       ""}});
    EXPECT_EQ(call("edit_then_count"), TCL_OK);
}

TEST_F(DESIGN_FACTS, NothingIsCheckedWithoutTheSetting)
{
    const CFG_OVERRIDE off("qhd_check_design_facts", "off");
    EXPECT_EQ(call("quiet_edit; revert_in_words"), TCL_OK);
}

} // namespace
