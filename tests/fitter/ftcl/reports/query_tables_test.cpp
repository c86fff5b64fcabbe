#include "fitter/ftcl/reports/console_tables.h"
#include "fitter/ftcl/reports/query_tables.h"
#include "fitter/ftcl/reports/timing_panels.h"
#include "platform/core/messages.h"
#include "platform/reports/rdb_names.h"
#include "platform/reports/rdb_report.h"
#include "platform/tcl/interpreter.h"
#include "tests/support/test_netlist.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

class QUERY_TABLES : public testing::Test {
protected:
    void TearDown() override { RDB_REPORT::close_all(); }

    // Runs an action as a front end does, and answers the words of the command that reaches the console.
    std::vector<std::string> words_of(const FTCL_ECO_REPORT_ACTION& action, const RDB_ROW& row) const
    {
        std::vector<std::string> cells;
        for (size_t column = 0; column < row.size(); ++column)
            cells.insert(cells.end(), {fmt::format("%COL_{}%", column), row[column]});
        const std::string script = atcl_split_list(action.command).value().back();
        const std::string filled = eval_words_or_throw(m_tcl.get(), {"string", "map", atcl_join_list(cells), script});
        return atcl_split_list(eval_words_or_throw(m_tcl.get(), {"eval", "list " + filled})).value();
    }

    ATCL_INTERPRETER m_tcl;
    MSG_CAPTURE m_shown;
};

const FTCL_ECO_PORT_MAP INPUTS{{"DATAC", {FTCL_ECO_NOT_CONNECTED, 5, 5}},
                               {"DATAA", {"a_long_signal[3]", -125, INT_MAX}}};

TEST_F(QUERY_TABLES, ports_print_as_one_aligned_table)
{
    ftcl_eco_report_print_port_tables(
        ftcl_eco_report_make_input_port_table("g", INPUTS, true),
        ftcl_eco_report_make_output_port_table("g", {{"COMBOUT", {"$g", 2000, 0}}}, true));
    EXPECT_EQ(m_shown.text(), "Info:   Type     Port    Setup Slack     Hold Slack       Signal Name\n"
                              "Info:  Input    DATAA         -0.125        Invalid  a_long_signal[3]\n"
                              "Info:  Input    DATAC             --             --     Not connected\n"
                              "Info: Output  COMBOUT          2.000          0.000                $g\n"
                              "Info: Slacks at corner 1_slow_900mv_100c\n");
}

TEST_F(QUERY_TABLES, a_long_header_shifts_only_its_own_line)
{
    ftcl_eco_report_print_legal_location_table(ftcl_eco_report_make_legal_location_table({{"X1 Y2"}}, "g", false));
    const FTCL_ECO_CLOCK_FAILURE clock{FTCL_ECO_CLOCK_FAILURE::KIND::ROW_ILLEGAL};
    ftcl_eco_report_print_illegal_location_table(ftcl_eco_report_make_illegal_location_table(
        {{"X1 Y3", {.status = VCM_FIND_LOC_STATUS::CLOCK_ILLEGAL}, clock}, {"X1 Y4", {}, clock}}, "g"));
    EXPECT_EQ(m_shown.text(), "Info: Legal Location\n"
                              "Info:    X1 Y2\n"
                              "Info: Illegal Location  Reason\n"
                              "Info:    X1 Y3  row legality failure\n"
                              "Info:    X1 Y4  no empty location found\n");
}

TEST_F(QUERY_TABLES, unplaced_nodes_are_listed_by_name)
{
    TEST_NETLIST design(
        ".model top\n.inputs a c\n.outputs y\n.latch a r re c 0\n.names r g\n0 1\n.names g y\n0 1\n.end\n");
    const auto table = ftcl_eco_report_make_unplaced_node_table({design.atom("r"), design.atom("g")});
    EXPECT_THAT(ftcl_eco_report_table_to_tcl_list(table), ElementsAre("Type  Name", "LUT  g", "FF  r"));
}

TEST_F(QUERY_TABLES, actions_get_the_right_cells_and_a_whole_node_name)
{
    for (const bool with_timing : {false, true}) {
        const auto table = ftcl_eco_report_make_input_port_table("q[3] x", {{"D", {"source"}}}, with_timing);
        EXPECT_THAT(words_of(table.m_actions.at(0), table.m_rows.at(0)),
                    ElementsAre("remove_connection", "-from", "source", "-to", "q[3] x", "-port", "D"));
    }

    const RDB_ROW row{"s", "Q", "here", "d", "D", "there", "False", "1.000", "2.000"};
    const auto connections = ftcl_eco_report_make_connection_table("All", {row}, true);
    ASSERT_EQ(connections.m_actions.size(), 12U);
    EXPECT_THAT(words_of(connections.m_actions[9], row),
                ElementsAre("fitter_report_timing", "-hold", "-panel_name", "Hold - s - d", "-from", "s", "-to", "d",
                            "-detail", "full_path"));
}

TEST_F(QUERY_TABLES, each_is_filed_in_its_folder_and_a_repeat_replaces_it)
{
    const std::pair<FTCL_ECO_REPORT_ROW, const char*> cases[] = {
        {ftcl_eco_report_make_input_port_table("g", INPUTS, true), RDB_ECO_GUI_NODE_PORTS_FOLDER_NAME},
        {ftcl_eco_report_make_connection_table("c", {}, false), RDB_ECO_GUI_CONNECTION_REPORT_FOLDER_NAME},
        {ftcl_eco_report_make_routing_table("r", {{"H4", "1", "7"}}), RDB_ECO_GUI_ROUTING_REPORT_FOLDER_NAME},
        {ftcl_eco_report_make_legal_location_table({{"X1 Y2"}}, "g", true), RDB_ECO_GUI_LEGAL_LOCATION_FOLDER_NAME},
        {ftcl_eco_report_make_location_nodes_table("n", {{"here", "g"}}),
         RDB_ECO_GUI_NODES_AT_LOCATION_REPORT_FOLDER_NAME},
        {{{RDB_ECO_UNPLACED_NODES, {"Type", "Name"}}, {{"LUT", "g"}}}, RDB_ECO_GUI_CHANGE_FOLDER_NAME},
    };
    for (const auto& [table, folder] : cases) {
        table.add_to_report();
        table.add_to_report();
        const RDB_TABLE_OBJECT* filed = ftcl_eco_report_find_folder(folder, true)->find_table(table.m_title);
        ASSERT_TRUE(filed) << folder;
        EXPECT_EQ(filed->get_number_of_rows(), table.m_rows.size() + 1) << folder;
    }
}

TEST_F(QUERY_TABLES, a_timing_panel_moves_to_the_fit_report_with_new_actions)
{
    RDB_FOLDER_OBJECT& timing = RDB_REPORT::get_report(REPORT_LABEL::TIMING).get_main_folder();
    for (const std::string type : {"", "setup"}) {
        timing.get_or_create_folder("Corner").create_table<RDB_TCL_TABLE_OBJECT>("P", {"Clock"}).add_cmd_template({});
        ftcl_eco_report_add_timing_actions("P", type);
        ftcl_eco_report_add_timing_actions("P", "hold"); // it has gone by now

        const auto& panels = ftcl_eco_report_find_folder(RDB_ECO_GUI_TIMING_REPORT_FOLDER_NAME, true)->get_objects();
        ASSERT_EQ(panels.size(), 1U);
        const auto& actions = dynamic_cast<RDB_TCL_TABLE_OBJECT&>(*panels.front()).get_cmds();
        ASSERT_EQ(actions.size(), type.empty() ? 0U : 2U);
        if (!type.empty()) {
            EXPECT_THAT(words_of(actions.front(), {"clk"}),
                        ElementsAre("fitter_report_timing", "-setup", "-panel_name", "Setup - clk", "-to_clock", "clk",
                                    "-npaths", "10", "-detail", "full_path"));
        }
    }
}

} // namespace
