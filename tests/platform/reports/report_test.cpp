#include "platform/core/messages.h"
#include "platform/project/qhd_project.h"
#include "platform/reports/rdb_concurrent_access.h"
#include "platform/reports/rdb_report.h"
#include "platform/reports/rdb_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class REPORT : public testing::Test {
protected:
    void SetUp() override { open(); }
    void TearDown() override { RDB_REPORT::close_all(); }

    static void open()
    {
        std::filesystem::create_directory("db");
        RDB_REPORT::open_all({"top", "db", "out"});
    }

    static RDB_FOLDER_OBJECT& fit() { return RDB_REPORT::get_report(REPORT_LABEL::FIT).get_main_folder(); }
};

TEST_F(REPORT, comes_back_whole_when_the_project_opens_again)
{
    auto& table = fit().get_or_create_folder("Outer").create_table<RDB_TCL_TABLE_OBJECT>("Nodes", {"Id", "Name"});
    table.add_row({"7", "a long name"});
    table.hide_columns({0});
    table.add_cmd_template({"Show", "Show", "Shows it", "show %COL_0%"});
    fit().replace(std::make_unique<RDB_LINK_OBJECT>("Timing", REPORT_LABEL::TIMING_ANALYZER));

    RDB_REPORT::close_all();
    EXPECT_TRUE(fit().empty());
    const std::string text = fio_read_file("out/top.fit.rpt");
    EXPECT_EQ(text, R"(Fitter Report for top

Table of Contents
  1. Outer
    1.1. Nodes
  2. Timing

1. Outer

1.1. Nodes
+-------------+
; Name        ;
+-------------+
; a long name ;
+-------------+

2. Timing: see top.sta.rpt
)");

    open();
    EXPECT_EQ(rdb_report_to_text(fit(), "Fitter Report for top"), text);
    const auto& loaded = dynamic_cast<RDB_TCL_TABLE_OBJECT&>(*fit().find_object_recursively("Nodes"));
    EXPECT_EQ(loaded.get_rows().back(), (RDB_ROW{"7", "a long name"}));
    EXPECT_EQ(loaded.get_cmds().at(0).command, "show %COL_0%");
}

TEST_F(REPORT, stays_with_its_project_and_not_with_a_new_one_of_that_name)
{
    fio_write_file("top.blif", ".model top\n.inputs a\n.outputs y\n.names a y\n1 1\n.end\n");
    const MSG_CAPTURE quiet;
    QHD_PROJECT::create({"top", "top.blif"});
    fit().create_table("Summary", {"Cells"});
    QHD_PROJECT::create({"other", "top.blif"});
    EXPECT_TRUE(fit().empty());
    QHD_PROJECT::open("top");
    EXPECT_TRUE(fit().find_table("Summary"));
    QHD_PROJECT::create({"top", "top.blif"});
    EXPECT_TRUE(fit().empty());
    QHD_PROJECT::close();
}

TEST_F(REPORT, a_damaged_file_is_named_and_ignored)
{
    const char* const damaged[] = {
        R"({"version": 1, "rep)",
        R"({"version": 99, "report": {"name": "Fitter", "objects": []}})",
        R"({"version": 1, "report": {"name": "Fitter", "objects": [{"name": "t", "rows": [["a"], ["b", "c"]]}]}})",
    };
    for (const char* text : damaged) {
        fio_write_file("db/fit.report.json", text);
        open();
        const MSG_CAPTURE capture;
        EXPECT_TRUE(fit().empty()) << text;
        EXPECT_TRUE(capture.contains("db/fit.report.json")) << text;
    }
}

} // namespace

namespace {

TEST_F(REPORT, an_accessor_keeps_other_threads_from_its_report_until_it_is_gone)
{
    std::atomic<bool> has_written = false;
    std::thread writer;
    {
        RDB_CONCURRENT_ACCESS accessor;
        EXPECT_FALSE(accessor.load());
        accessor.lock(REPORT_LABEL::FIT);
        ASSERT_TRUE(accessor.load());
        accessor.get_report().get_main_folder().get_or_create_folder("Mine");
        writer = std::thread([&] {
            RDB_REPORT::write_all();
            has_written = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(has_written);
        // Another report is free.
        RDB_CONCURRENT_ACCESS timing;
        timing.lock(REPORT_LABEL::TIMING);
        EXPECT_TRUE(timing.load());
    }
    writer.join();
    EXPECT_TRUE(has_written);
    EXPECT_NE(fio_read_file("out/top.fit.rpt").find("Mine"), std::string::npos);
}

} // namespace
