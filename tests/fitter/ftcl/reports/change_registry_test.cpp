#include "fitter/ftcl/reports/change_registry.h"
#include "fitter/ftcl/reports/change_tables.h"
#include "platform/reports/rdb_names.h"
#include "platform/reports/rdb_report.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class CHANGE_REGISTRY : public testing::Test {
protected:
    void SetUp() override { RDB_REPORT::open_all({"top", "db", "out"}); }
    void TearDown() override
    {
        ftcl_eco_report_drop_changes();
        RDB_REPORT::close_all();
    }

    static void create(const std::string& name, int checkpoint, bool show = false)
    {
        ftcl_eco_report_record_change(ftcl_eco_report_make_node_change_table("Create", name, "LUT", checkpoint), show);
    }

    static void connect(const std::string& node, const std::string& reason, int checkpoint)
    {
        ftcl_eco_report_record_change(
            ftcl_eco_report_make_connection_change_table("Create", "s", node, "d[0]", reason, checkpoint), false);
    }

    // The data rows of a filed table.
    static std::vector<std::string> filed(const char* title, const char* folder_name = RDB_ECO_CHANGE_FOLDER_NAME)
    {
        const RDB_FOLDER_OBJECT* folder = ftcl_eco_report_find_folder(folder_name, false);
        const RDB_TABLE_OBJECT* table = folder ? folder->find_table(title) : nullptr;
        std::vector<std::string> lines;
        for (size_t row = 1; table && row < table->get_number_of_rows(); ++row)
            lines.push_back(fmt::format("{}", fmt::join(table->get_rows()[row], " ")));
        return lines;
    }
};

TEST_F(CHANGE_REGISTRY, rows_wait_for_a_good_commit_and_age_at_the_next_load)
{
    create("a", 1);
    ftcl_eco_report_commit_changes(false);
    ftcl_eco_write_change_report();
    EXPECT_THAT(filed(RDB_ECO_NODE_CHANGES), IsEmpty());
    EXPECT_FALSE(std::filesystem::exists("out"));

    ftcl_eco_report_commit_changes(true);
    ftcl_eco_report_init_on_load();
    create("unloaded", 1);
    ftcl_eco_report_drop_changes();
    create("b", 1);
    ftcl_eco_report_commit_changes(true);
    EXPECT_THAT(filed(RDB_ECO_NODE_CHANGES),
                ElementsAre("-1 Create a LUT Previous Invalid", "0 Create b LUT Current 1"));
}

TEST_F(CHANGE_REGISTRY, the_rows_of_an_ended_context_name_no_checkpoint_and_no_undo_touches_them)
{
    create("old", 9, true);
    create("old_undone", 10, true);
    ftcl_eco_report_restore_checkpoint(9);
    ftcl_eco_report_end_context(true);
    create("kept", 3, true);
    create("undone", 4, true);
    ftcl_eco_report_restore_checkpoint(3);
    ftcl_eco_report_commit_changes(true);

    for (const char* folder : {RDB_ECO_CHANGE_FOLDER_NAME, RDB_ECO_GUI_CHANGE_FOLDER_NAME}) {
        EXPECT_THAT(filed(RDB_ECO_NODE_CHANGES, folder),
                    ElementsAre("-1 Create old LUT Previous Invalid", "-1 Create old_undone LUT Reverted Invalid",
                                "2 Create kept LUT Current 3", "-1 Create undone LUT Reverted Invalid"));
    }
}

TEST_F(CHANGE_REGISTRY, committed_rows_end_with_their_context_only_while_the_design_stays_loaded)
{
    create("unloaded", 1);
    ftcl_eco_report_commit_changes(true);
    ftcl_eco_report_end_context(false);
    EXPECT_THAT(filed(RDB_ECO_NODE_CHANGES), ElementsAre("0 Create unloaded LUT Current 1"));

    create("loaded", 1);
    ftcl_eco_report_commit_changes(true);
    ftcl_eco_report_end_context(true);
    EXPECT_THAT(filed(RDB_ECO_NODE_CHANGES),
                ElementsAre("-1 Create unloaded LUT Previous Invalid", "-1 Create loaded LUT Previous Invalid"));
}

TEST_F(CHANGE_REGISTRY, a_command_keeps_all_of_its_rows_or_none)
{
    for (const bool succeeds : {false, true}) {
        FTCL_ECO_CHANGE_SCOPE command(2);
        {
            FTCL_ECO_CHANGE_SCOPE step(4);
            create(succeeds ? "kept" : "rolled_back", 5, true);
            step.keep();
        }
        if (succeeds)
            command.keep();
    }
    ftcl_eco_report_commit_changes(true);
    for (const char* folder : {RDB_ECO_CHANGE_FOLDER_NAME, RDB_ECO_GUI_CHANGE_FOLDER_NAME})
        EXPECT_THAT(filed(RDB_ECO_NODE_CHANGES, folder), ElementsAre("2 Create kept LUT Current 5"));
}

TEST_F(CHANGE_REGISTRY, a_filing_that_is_not_kept_leaves_the_folder_as_it_was_and_the_changes_registered)
{
    create("stored", 1);
    ftcl_eco_report_commit_changes(true);
    create("refused", 1);
    connect("refused", "ECO", 2);
    {
        const FTCL_ECO_CHANGE_FILING filing;
        EXPECT_THAT(filed(RDB_ECO_NODE_CHANGES),
                    ElementsAre("0 Create stored LUT Current 1", "0 Create refused LUT Current 1"));
    }
    EXPECT_THAT(filed(RDB_ECO_NODE_CHANGES), ElementsAre("0 Create stored LUT Current 1"));
    EXPECT_EQ(ftcl_eco_report_find_folder(RDB_ECO_CHANGE_FOLDER_NAME, false)->find_table(RDB_ECO_CONNECTION_CHANGES),
              nullptr);
    ftcl_eco_report_commit_changes(true);
    EXPECT_THAT(filed(RDB_ECO_NODE_CHANGES),
                ElementsAre("0 Create stored LUT Current 1", "0 Create refused LUT Current 1"));
    EXPECT_THAT(filed(RDB_ECO_CONNECTION_CHANGES), ElementsAre("1 Create s refused D[0] ECO Current 2"));
}

TEST_F(CHANGE_REGISTRY, an_automatic_connection_yields_to_a_user_row_or_a_newer_one)
{
    connect("twice", FTCL_ECO_AUTO_RAM_REASON, 1);
    connect("twice", FTCL_ECO_AUTO_RAM_REASON, 2);
    connect("user", FTCL_ECO_AUTO_RAM_REASON, 3);
    connect("user", "ECO", 4);
    connect("user", FTCL_ECO_AUTO_RAM_REASON, 5);
    connect("twice", "ECO", 6);
    ftcl_eco_report_restore_checkpoint(5);
    ftcl_eco_report_commit_changes(true);
    EXPECT_THAT(filed(RDB_ECO_CONNECTION_CHANGES),
                ElementsAre("1 Create s twice D[0] Auto RAM ECO Current 2", "3 Create s user D[0] ECO Current 4",
                            "-1 Create s twice D[0] ECO Reverted Invalid"));
}

TEST_F(CHANGE_REGISTRY, the_change_report_lists_the_tables_in_order_of_first_change)
{
    ftcl_eco_report_record_change(ftcl_eco_report_make_lutmask_change_table("Modify", "g", 0, 0xfff0, " a & b ", 1),
                                  false);
    ftcl_eco_report_record_change(ftcl_eco_report_make_io_setting_change_table("y", "Slew Rate", "1", "0", 2), false);
    ftcl_eco_report_commit_changes(true);
    ftcl_eco_write_change_report();

    const std::string text = fio_read_file("out/top.fit.eco.rpt");
    EXPECT_THAT(text, testing::StartsWith("Fitter ECO Change Report for top\n"));
    EXPECT_THAT(text, HasSubstr("1. LUT-mask Changes\n  2. I/O Setting Changes"));
    EXPECT_THAT(text, HasSubstr("\n; Modify ; g    ; 0x0            ; 0xfff0(A & B) ; Current   ; 1 "));
    EXPECT_THAT(text, HasSubstr("\n; Slew Rate   ; y   ; 1 "));
}

} // namespace
