#include "fitter/ftcl/debug/delay_distribution.h"
#include "fitter/ftcl/debug/sector_report.h"
#include "platform/core/files.h"
#include "tests/fitter/ftcl/debug/debug_shell.h"

namespace {

using testing::AllOf;
using testing::Contains;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

using DeviceQueries = DEBUG_SHELL;

struct CASE {
    std::string script;
    int code;
    std::string result;
    std::string printed = {};
};

TEST_F(DeviceQueries, NeedAProjectOrADevice)
{
    const std::string no_project =
        "ERROR: No project is currently open. Open an existing project or create a new project.";
    const CASE cases[] = {
        {"fit_rpt_sectors", TCL_ERROR, no_project},
        {"fit_debug -rt_summary h4 -td_summary", TCL_ERROR, no_project},
        {"fit_rpt_gid -gid abc", TCL_ERROR, no_project},
        {"fit_debug -td_summary", TCL_OK, "", "Td_summary\n"},
        {"fit_get_netlist_cookie", TCL_OK, "0"},
        {"fit_report_routing_delays -output_file d.csv -speedgrade 1", TCL_ERROR, "Need to load a device"},
    };
    for (const CASE& wanted : cases) {
        const ANSWER answer = run(wanted.script);
        EXPECT_EQ(std::tie(answer.code, answer.result, answer.printed),
                  std::tie(wanted.code, wanted.result, wanted.printed));
    }
    for (const std::string_view name : {"nonsense", "KR-8x8", "KR-9999x9999-T8"})
        EXPECT_EQ(run("fit_debug -device {}", name).code, TCL_ERROR) << name;
}

TEST_F(DeviceQueries, FindAndDescribePlaces)
{
    const TEST_PROJECT project(PROBE_CIRCUIT, part(16, 8));
    const std::string wire = run("set wire [fit_find_gid -x 10 -y 5 -i 3 -t h4]").result;
    const std::string unparsed = fmt::format("ERROR: Failed to parse node_name {} [... 999900 of 1000000 characters "
                                             "left out ...] to valid node.",
                                             std::string(100, 'x'));
    ASSERT_EQ(wire, fmt::to_string(gid_of("H4_X10_Y5_N0_I3")));
    const GID lab = gid_of("LAB_X3_Y4");
    const GID output = graph().get_block_pin(lab, BLOCK_PIN::REGISTER_OUTPUT, 35);
    const GID mux = graph().fanin_gids(graph().get_block_pin(lab, BLOCK_PIN::LUT_INPUT, 34)).front();

    const CASE cases[] = {
        {"fit_rpt_gid -gid $wire -mux_loc", TCL_OK, "14 5"},
        {"fit_find_node_loc -name R4_X10_Y5_N0_I3", TCL_OK, "14 5"},
        {"fit_rpt_gid -gid $wire -dnhill", TCL_OK,
         fmt::to_string(fmt::join(graph().fanout_gids(gid_of("H4_X10_Y5_N0_I3")), " "))},
        {"fit_rpt_gid -gid $wire -type -name", TCL_OK, "H4_X10_Y5_N0_I3 alt_name:''"},
        {"fit_rpt_gid -gid \" +[set wire]abc\"", TCL_OK, "",
         "RtElem " + wire + " H4_X10_Y5_N0_I3 L4 LEFT (14,5) H4  NoHiPi\n"},
        {fmt::format("fit_rpt_gid -gid {}", mux), TCL_OK, "",
         fmt::format("RtElem {0} LAB_RE_X3_Y4_N0_I34 L0 NODIR (3,4) LAB_RE  leimc0[4] HiPi {0}\n", mux)},
        {fmt::format("fit_rpt_gid -gid {} -tlpname", output), TCL_OK, "laboutb[3]"},
        {"fit_rpt_gid -gid $wire -tlpname", TCL_OK, "NULL"},
        {"fit_rpt_gid -gid -1", TCL_OK, "", "Gid 4294967295 is illegal.\n"},
        {"fit_rpt_gid -gid -2 -type", TCL_ERROR, "ERROR: Failed to get rtElem for gid 4294967294",
         "ERROR: Failed to get rtElem for gid 4294967294\n"},
        {"fit_rpt_block -gid 2000000000", TCL_OK, "", "ftcl_rpt_block 2000000000\nNULL BLK\n"},
        {"fit_place_atom -atom q -gid -2", TCL_ERROR, "Gid 4294967294 is actually a route Id",
         "ftcl_place_atom q at 4294967294\nGid 4294967294 is not a placeBlock\nGid 4294967294 is actually a route "
         "Id\n"},
        {"fit_find_gid -x 3 -y 4 -z 1", TCL_OK, fmt::to_string(gid_of("X3_Y4_N1"))},
        {"fit_find_gid -x 3 -y 4 -t lab", TCL_OK, fmt::to_string(lab)},
        {"fit_find_gid -x 3 -y 4 -t cat", TCL_OK, ""},
        {"fit_find_gid -x -1 -y 4", TCL_OK, ""},
        {"llength [fit_find_gid -x 3 -y 4 -i 0 -in -out]", TCL_OK, "62"},
        {"expr {{$wire in [fit_rpt_route_nodes -x 14 -y 5 -use_mux_loc] && $wire ni [fit_rpt_route_nodes -x 14 -y 5]}}",
         TCL_OK, "1"},
        {"fit_find_node_loc -name C24_X10_Y5_N0_I3", TCL_ERROR, "ERROR: Failed to find gid for tuple (V24,10,5,0,3)",
         "ERROR: Failed to find gid for tuple (V24,10,5,0,3)\n"},
        {"fit_find_node_loc -name R4_X4294967306_Y5_N0_I3", TCL_ERROR,
         "ERROR: Failed to parse node_name R4_X4294967306_Y5_N0_I3 to valid node.",
         "ERROR: Failed to parse node_name R4_X4294967306_Y5_N0_I3 to valid node.\n"},
        {"fit_find_node_loc -name [string repeat x 1000000]", TCL_ERROR, unparsed, unparsed + "\n"},
        {"fit_find_node_loc -name R4_X10_Y5_N0_I3 -hipi_clk_mux", TCL_ERROR,
         "ERROR: Routing Node is not HiPi capable. Please try without -hipi_clk_mux option",
         "ERROR: Routing Node is not HiPi capable. Please try without -hipi_clk_mux option\n"},
        {"fit_rpt_block_icd_ports -x 3 -y 4 -z 35 -port {{laboutb[3]}}", TCL_OK, "",
         fmt::format("Found 101 blocks at (3,4)\nBlock LAB_FF_X3_Y4_N35 LAB_FF ALE_FF\n  OUT laboutb[3] {} {}\n",
                     output, graph().get_name(output))},
        {"fit_rpt_block_icd_ports -x 4294967295 -y 4 -z 0", TCL_OK, "",
         "Found 0 blocks at (4294967295,4)\nFailed to find block at (4294967295,4,0)\n"},
    };
    for (const CASE& wanted : cases) {
        const ANSWER answer = run(wanted.script);
        EXPECT_EQ(std::tie(answer.code, answer.result, answer.printed),
                  std::tie(wanted.code, wanted.result, wanted.printed))
            << wanted.script;
    }
    for (const std::string_view text : {"abc", "4294967296", "--1"}) {
        const ANSWER answer = run("fit_rpt_block -gid {}", text);
        EXPECT_TRUE(answer.code == TCL_ERROR && answer.printed.empty()) << text;
    }
    EXPECT_THAT(run("fit_rpt_blocks -x 3 -y 4 -z 61").printed,
                AllOf(HasSubstr("Blk is Sub-Blk of LAB_X3_Y4 #subBlks 100\n"), HasSubstr("(DEV_PHYS_IMPL_HIPI)"),
                      EndsWith(fmt::format("Top Level block gid: {}\n", lab))));
}

// Each line says what the device holds for that block: its own places, its rules, and the kinds it may take besides.
TEST_F(DeviceQueries, BlocksAreDescribedByTheirOwnData)
{
    const TEST_PROJECT project(PROBE_CIRCUIT, part(16, 8));
    ASSERT_EQ(run("fit_rpt_blocks -x 3 -y 4").code, TCL_OK); // which loads the device
    const auto first_line = [&](GID block) {
        const std::string printed = run("fit_rpt_block -gid {}", block).printed;
        return printed.substr(printed.find('\n') + 1, printed.find("#PortInfos") - printed.find('\n') - 1);
    };
    std::vector<GID> firsts;
    for (const DEVICE_ELEMENT kind : {DEVICE_ELEMENT::LAB, DEVICE_ELEMENT::MLAB_CELL, DEVICE_ELEMENT::DSP}) {
        const std::span<const GID> locations = device().get_place_info().get_locations(kind);
        ASSERT_FALSE(locations.empty()) << enum_name(kind);
        firsts.push_back(locations.front());
    }
    EXPECT_EQ(first_line(gid_of("LAB_X3_Y4")),
              "  LAB_X3_Y4 level 0 blkTypName LAB Composite? Y BlcHandled? Y #BlcReTyps 0 #SubBlks 100 ");
    EXPECT_THAT(first_line(firsts[1]),
                HasSubstr("blkTypName LAB_COMB Composite? N BlcHandled? Y #BlcReTyps 1 #SubBlks 0 "));
    EXPECT_THAT(first_line(firsts[2]), HasSubstr("Composite? Y BlcHandled? N #BlcReTyps 0"));
}

TEST_F(DeviceQueries, CountAnotherPartWithoutTakingTheProjectsDevice)
{
    const TEST_PROJECT project(PROBE_CIRCUIT, part(8, 6));
    const std::string summary = run("fit_rpt_summary").printed;
    EXPECT_THAT(summary, StartsWith("Device KR-8x6-T8 (DEV_PART_KR_8X6_T8)\n"));

    const std::vector<std::string> lines = run("fit_debug -device vh_15-7x5-t4").lines();
    size_t total = 0;
    for (const std::string& line : lines)
        total += line.starts_with("Count of ") ? std::stoul(line.substr(line.find(':') + 1)) : 0;
    EXPECT_EQ(lines.at(1), fmt::format(" Cols:7 Rows:5 REs: {}", total));
    EXPECT_EQ(run("fit_rpt_summary").printed, summary);

    // Two wires of length 1 run each way across each border between two columns.
    EXPECT_EQ(run("fit_debug -rt_summary H1 -rt_detail v4").lines().size(), 1 + 2 * 2 * 7 * 6);
    EXPECT_THAT(run("fit_debug -rt_detail v1").printed,
                testing::ContainsRegex("\t[^ ]+ - V1_[^ ]+ - LAB_LINE[^ ]+ R=53 F=53\n"));
}

TEST_F(DeviceQueries, SniffTheZipperAndTheFullestRow)
{
    const DEV_DEVICE grid(part(10, 8));
    const auto report = [&](const std::vector<BBOX>& sectors) {
        testing::internal::CaptureStdout();
        ftcl_report_sectors(grid.get_place_info(), sectors);
        return testing::internal::GetCapturedStdout();
    };
    EXPECT_THAT(report({{0, 0, 3, 5}, {6, 0, 9, 5}}),
                EndsWith("9 : IO_BLOCK\n1,1,1,1,0,0,1,1,1,1,\nSniffed Zipper at 5\n"
                         "Sniffed maximal LAB row at 3 with 6 LABs\n"));
    EXPECT_THAT(report({{-5, 6, 50, 60}}),
                EndsWith("Sniffed Zipper at -1\nSniffed (#2) maximal LAB row at 3 with 6 LABs\n"));
}

TEST_F(DeviceQueries, ReportTheDelaysOfEveryWireType)
{
    const std::vector<std::string> counts = run("fit_debug -device KR-6x4-T3").lines();
    ASSERT_EQ(run("fit_report_routing_delays -output_file out/d.csv -speedgrade 1").code, TCL_OK);

    const std::vector<std::string> summary = lines_of(fio_read_file("out/d.csv"));
    EXPECT_THAT(summary, Contains("*H1*,\"48 48 48 48\",48,48,48"));
    for (const std::string& row : std::span(summary).subspan(4)) {
        const std::string type = row.substr(1, row.rfind('*') - 1);
        std::array<float, 3> quartiles{};
        char comma = 0;
        std::istringstream(row.substr(row.rfind('"') + 1)) >> comma >> quartiles[0] >> comma >> quartiles[1] >> comma >>
            quartiles[2];
        EXPECT_TRUE(quartiles[0] > 0 && std::ranges::is_sorted(quartiles)) << row;

        const std::vector<std::string> bins = lines_of(fio_read_file("out/" + type + "_DEV_KR_1_slow_900mv_100c.csv"));
        ASSERT_EQ(bins.size(), 1 + 8);
        size_t wires = 0;
        for (const std::string& bin : std::span(bins).subspan(1))
            wires += std::stoul(bin.substr(bin.find(',') + 1));
        EXPECT_THAT(counts, Contains(fmt::format("Count of {} :{}", type, wires)));
    }
    EXPECT_THAT(lines_of(fio_read_file("out/cell_d.csv")),
                AllOf(testing::SizeIs(2 + 18 + 2 + 15), Contains(StartsWith("5LUTE\tMLAB\t("))));

    const ANSWER blocked = run("fit_report_routing_delays -output_file out -speedgrade 1");
    EXPECT_EQ(blocked.code, TCL_ERROR);
    EXPECT_THAT(blocked.result, HasSubstr("out"));
    EXPECT_TRUE(std::filesystem::exists("cell_out"));
    EXPECT_EQ(run("fit_report_routing_delays -output_file e.csv -speedgrade 9").code, TCL_ERROR);
}

TEST(DelayDistribution, WeighsDelaysByCountAndSurvivesZero)
{
    FTCL_DELAY_DISTRIBUTION delays;
    delays.add(0, 2);
    EXPECT_EQ(delays.write_histogram("H1", 2), "Delay,Count\n0,2\n0,0\n");
    delays.add(100, 1);
    delays.add(60, 5);
    EXPECT_THAT(delays.compute_percentiles({24, 25, 75, 100}), testing::ElementsAre(0, 60, 60, 100));
    EXPECT_EQ(delays.write_histogram("H1", 2), "Delay,Count\n0,2\n52.5,6\n");
}

} // namespace
