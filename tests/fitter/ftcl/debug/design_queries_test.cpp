#include "platform/device/fdi_timing_model.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/placement/port_map.h"
#include "tests/fitter/ftcl/debug/debug_shell.h"
#include "tests/support/test_netlist.h"

namespace {

using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

using DelaySearch = DEBUG_SHELL;
using DesignQueries = DEBUG_SHELL;

/// By relaxing every edge until nothing changes.
PICOSECONDS least_delay(const DYGR_ROUTE_INFO& graph, GID from, GID to, const BBOX& window)
{
    std::map<GID, PICOSECONDS> delays{{from, graph.get_element(from).get_base_delay()}};
    for (bool changed = true; std::exchange(changed, false);) {
        for (const auto& [gid, delay] : delays) {
            for (const GID next : graph.fanout_gids(gid)) {
                const DYGR_ROUTE_ELEMENT& element = graph.get_element(next);
                if (!window.contains(element.get_mux_xy()) || (graph.is_lab_input_mux(next) && next != to))
                    continue;
                const PICOSECONDS arrival = delay + graph.get_element(gid).get_load_delay() + element.get_base_delay();
                PICOSECONDS& best = delays.emplace(next, TIME_UNSET).first->second;
                changed |= arrival < best;
                best = std::min(best, arrival);
            }
        }
    }
    return delays.at(to);
}

std::vector<GID> printed_path(const ANSWER& answer)
{
    std::vector<GID> path;
    for (const std::string& line : answer.lines())
        if (line.starts_with(" ["))
            path.push_back(GID{static_cast<uint32_t>(std::stoul(line.substr(line.find(']') + 1)))});
    return path;
}

TEST_F(DelaySearch, FindsTheFastestPathAndTranslatesIt)
{
    const TEST_PROJECT project(PROBE_CIRCUIT, part(20, 14));
    run("fit_rpt_summary");
    const GID start = gid_of("H4_X5_Y6_N0_I3");
    const GID end = gid_of("LAB_RE_X8_Y8_N0_I13");
    const std::string not_found = " not popped\nERROR: failed to find stored-path\n";
    EXPECT_THAT(run("fit_rpt_opt_dly_path -endid {}", end).printed, EndsWith(not_found));

    EXPECT_THAT(run("fit_rpt_opt_dly -begid {} -wx 3 -wy 3", start).printed,
                StartsWith("Start from H4_X5_Y6_N0_I3 (5,6) Bbox (2,3 -> (8,9)\n"));
    const ANSWER answer = run("fit_rpt_opt_dly_path -endid {}", end);
    EXPECT_NEAR(std::stod(answer.result) * 1e12, least_delay(graph(), start, end, {2, 3, 8, 9}), 0.01);

    const ANSWER moved = run("fit_rpt_opt_dly_path -endid {} -dy 1", end);
    EXPECT_NEAR((std::stod(answer.result) - std::stod(moved.result)) * 1e12,
                graph().get_element(start).get_base_delay(), 0.01);
    EXPECT_EQ(printed_path(answer).front(), start);
    EXPECT_EQ(printed_path(moved).back(), gid_of("LAB_RE_X8_Y9_N0_I13"));
    for (const std::vector<GID>& path : {printed_path(answer), printed_path(moved)})
        for (size_t step = 1; step < path.size(); ++step)
            EXPECT_NE(graph().get_top_level_graph_from_edge(path[step - 1], path[step]), GRAPH_TYPE::FULL);
    EXPECT_THAT(run("fit_rpt_opt_dly_path -endid {} -dx -2147483648", end).printed, HasSubstr("Failed to find xgid"));

    run("fit_rpt_opt_dly -begid {} -wx 1 -wy 1", start);
    EXPECT_THAT(run("fit_rpt_opt_dly_path -endid {}", end).printed, EndsWith(not_found));
    EXPECT_THAT(run("fit_rpt_opt_dly_path -endid 7").printed, HasSubstr("not in expdata"));
    EXPECT_EQ(run("fit_rpt_opt_dly -begid 7 -wx 1 -wy 1").code, TCL_ERROR);
    EXPECT_EQ(run("fit_rpt_connectivity -gid -1 -levels 1").code, TCL_ERROR);
}

TEST_F(DelaySearch, KeepsItsFirstModeUntilTheDeviceChanges)
{
    {
        const TEST_PROJECT project(PROBE_CIRCUIT, part(9, 7));
        run("fit_rpt_summary");
        const GID wire = gid_of("H1_X1_Y2_N0_I4");
        const std::vector<std::string> lines = run("fit_rpt_connectivity -gid {} -levels 1 -uphill", wire).lines();
        EXPECT_THAT(lines, testing::Contains("Skipping PTI_ROUTING_ANNOTATOR. NTD mode"));
        EXPECT_EQ(std::ranges::count_if(lines, [](const std::string& line) { return line.starts_with("  "); }),
                  graph().fanin_gids(wire).size());
        EXPECT_EQ(run("fit_rpt_connectivity -gid {} -levels 0", wire).printed, "");
        EXPECT_THAT(run("fit_rpt_connectivity -gid {} -levels 1 -delay", wire).printed,
                    EndsWith(" Parent wireclass is illegal\n"));

        const GID line = *std::ranges::find_if(graph().fanout_gids(wire), [](GID gid) {
            return graph().get_dev_element_from_gid(gid) == DEVICE_ELEMENT::LAB_LINE;
        });
        run("fit_rpt_opt_dly -begid {} -wx 2 -wy 2", wire);
        EXPECT_EQ(run("fit_rpt_opt_dly_path -endid {} -dy 1", line).result, "1.0 1.0");
    }
    const TEST_PROJECT project(PROBE_CIRCUIT, part(7, 9));
    run("fit_rpt_summary");
    EXPECT_THAT(run("fit_rpt_connectivity -gid {} -levels 2 -delay", gid_of("H1_X1_Y2_N0_I4")).printed,
                AllOf(HasSubstr("Building PTI_ROUTING_ANNOTATOR"), HasSubstr("Level 2 "),
                      HasSubstr(" WireDly (3e-12,3,3e-12,3)  CdDly (5e-11,50,5e-11,50) \n")));
}

TEST_F(DesignQueries, CompareEstimatesWithTheOptimum)
{
    const TEST_PROJECT project(PROBE_CIRCUIT, part(10, 6));
    const std::string compare = "fit_rpt_dem_cmp -x1 4 -x2 4 -y1 4 -y2 4294967295 -wx 1 -wy 0 -dbg";
    EXPECT_THAT(run(compare).result, HasSubstr("No design is loaded"));
    const QHD_DESIGN& design = QHD_DATABASE_UTILS::load_design(SNAPSHOT::SYNTHESIZED);

    const ANSWER answer = run(compare);
    const std::vector<std::string> lines = answer.lines();
    ASSERT_GT(lines.size(), 201);
    long counted = 0;
    for (const std::string& bin : std::span(lines).last(201))
        counted += std::stol(bin.substr(bin.find(' ')));
    EXPECT_EQ(counted,
              std::ranges::count_if(lines, [](const std::string& line) { return line.find("optW") != line.npos; }));
    EXPECT_EQ(counted, 20 * 2 * 60) << "20 outputs, two LABs in the window, six inputs of ten elements";
    EXPECT_THAT(answer.printed, AllOf(HasSubstr("getLaboutZ laboutt[19] z: 29\n"), HasSubstr("(4,4,1) -> (3,4,54)"),
                                      HasSubstr("getCompBlkOuts blkId 4294967295 NULL\n")));

    const std::string estimate = "fit_rpt_dem_dly -atom reduce_and_0 -iterm {} -srcx 1 -srcy 1 -dstx {} -dsty 2";
    EXPECT_EQ(
        run(estimate, "DATAF", 6).printed,
        fmt::format("DEM: reduce_and_0|DATAF src (1,1,0) dst (6,2,0)\nDEM Dly: Max ({0:g},{0:g}) Min ({0:g},{0:g})\n",
                    fdi_estimate_delay({1, 1}, {6, 2}) * 1e-12));
    EXPECT_THAT(run(estimate, "DATAF", 60).printed, EndsWith("ERROR: DEM getEstDly failed\n"));
    EXPECT_EQ(run(estimate, "dataf", 6).printed, "ERROR: failed to find iterm reduce_and_0|dataf\n");

    design.get_top_netlist()->remove_node(find_atom(*design.get_top_netlist(), "reduce_and_0"));
    EXPECT_THAT(run(compare).result, StartsWith("The comparison needs an atom"));
}

TEST_F(DesignQueries, ShowAndVerifyAFit)
{
    const TEST_PROJECT project(PROBE_CIRCUIT);
    TEST_PROJECT::fit();
    const std::string passed =
        "verify_placedb #bad_gids: 0 #bad_sets: 0\nPlaceDB verification completed. Status PASSED\n";
    EXPECT_THAT(run("fit_rpt_bcm_atoms -verify").printed, AllOf(StartsWith("FTCL_U2B_WRAPPER CTor"), EndsWith(passed)));
    EXPECT_EQ(run("fit_rpt_bcm_atoms -verify").printed, passed);

    // The wrappers must let go of a design that is unloaded.
    EXPECT_THAT(run("fit_rpt_summary -netlist").printed, HasSubstr(" LUT reduce_and_0 ("));
    const QHD_DESIGN& design = QHD_DATABASE_UTILS::load_design(SNAPSHOT::FINAL);
    EXPECT_THAT(run("fit_rpt_summary -netlist").printed,
                AllOf(HasSubstr("Getting DEM...\nFTCL_DEM_WRAPPER ready.\n"), HasSubstr("] DATAF 0 DATAF\n")));

    CDB_ATOM_NODE* lut = find_atom(*design.get_top_netlist(), "reduce_and_0");
    CDB_ATOM_NODE* reg = find_atom(*design.get_top_netlist(), "q");
    const CDB_RE_ROUTING& routing = design.get_chip().get_routing();
    const GID pin = routing.get_gid(routing.get_parent(routing.find(lut->get_input_term_by_type(INPUT_PORT::DATAA))));
    EXPECT_THAT(run("fit_rpt_portmap -atom reduce_and_0 -term DATAA").lines().back(),
                StartsWith(fmt::format("RtElem {} ", pin)));
    EXPECT_THAT(run("fit_rpt_portmap -atom q -term Q -out").printed, HasSubstr(" labout"));
    // A failure answers with the reason that it prints.
    for (const char* refused : {"fit_rpt_portmap -atom q -term Q -out -idx 1",
                                "fit_rpt_portmap -atom q -term Q -idx -7", "fit_rpt_bcm_atoms"}) {
        const ANSWER answer = run(refused);
        EXPECT_EQ(answer.code, TCL_ERROR) << refused;
        EXPECT_EQ(answer.result + "\n", answer.printed) << refused;
    }
    EXPECT_THAT(run("fit_rpt_bcm_atoms -verify -gid {}", reg->get_location_index()).printed,
                EndsWith("Atoms 2 : reduce_and_0, q\n"));

    // Fed inside its logic element, the register's data input maps to no pin.
    ASSERT_TRUE(U2B2_PORT_MAP_DB::is_fed_internally(reg->get_input_term_by_type(INPUT_PORT::D)));
    const ANSWER unmapped = run("fit_rpt_portmap -atom q -term D");
    EXPECT_EQ(unmapped.code, TCL_OK);
    EXPECT_EQ(unmapped.printed, "");
}

/// The first routing element that is a fabric-register site, or is not.
GID first_routing_gid(bool is_register_site)
{
    const DEV_DEVICE& device = *DMGR_UTILITY::get_current_device();
    for (size_t index = 0; index < device.get_route_info().size(); ++index)
        if (device.is_hipi_gid(routing_gid(index)) == is_register_site)
            return routing_gid(index);
    return GID::NONE;
}

TEST_F(DesignQueries, VerificationFindsEachKindOfMismatch)
{
    const TEST_PROJECT project(PROBE_CIRCUIT);
    for (const char* command : {"fit_rpt_bcm_atoms -verify", "fit_rpt_portmap -atom q -term Q -out"}) {
        const ANSWER unloaded = run(command);
        EXPECT_EQ(unloaded.code, TCL_ERROR);
        EXPECT_THAT(unloaded.result, StartsWith("ERROR: No design is loaded.")) << command;
    }
    const QHD_DESIGN& design = TEST_PROJECT::fit();
    CDB_ATOM_NODE* lut = find_atom(*design.get_top_netlist(), "reduce_and_0");
    CDB_ATOM_NODE* reg = find_atom(*design.get_top_netlist(), "q");
    const GID site = lut->get_location_index();
    const GID block = device().get_place_info().get_top_level_gid(site);
    const GID nowhere = block_gid(device().get_place_info().size());
    const GID wire = first_routing_gid(false);
    const GID fabric_site = first_routing_gid(true);
    ASSERT_NE(fabric_site, GID::NONE) << "the family has fabric registers";

    struct CASE {
        GID location;
        std::string printed;
        std::string counts;
    };
    const CASE cases[] = {
        // Two atoms on one site is illegal, but the databases agree on it.
        {site, "", "#bad_gids: 0 #bad_sets: 0"},
        {fabric_site, "", "#bad_gids: 0 #bad_sets: 0"},
        {nowhere, fmt::format("PlaceDB placement mismatch q {} : 4294967295\n", nowhere), "#bad_gids: 1 #bad_sets: 0"},
        {wire, fmt::format("Failed to find gid {}\n", wire), "#bad_gids: 0 #bad_sets: 1"},
        // The block counts the atoms on its places, its instance every atom in it; each atom reports the difference.
        {block,
         fmt::format("Mismatch at gid {}\nDBCM atoms: reduce_and_0, q\nPlaceDB atoms: reduce_and_0\n"
                     "Mismatch at gid {}\nDBCM atoms: reduce_and_0, q\nPlaceDB atoms: reduce_and_0\n",
                     site, block),
         "#bad_gids: 0 #bad_sets: 2"},
    };
    run("fit_rpt_bcm_atoms -verify");
    const GID placed = reg->get_location_index();
    for (const CASE& planted : cases) {
        reg->set_location_index(planted.location);
        const ANSWER answer = run("fit_rpt_bcm_atoms -verify");
        reg->set_location_index(placed);
        const bool passed = planted.printed.empty();
        EXPECT_EQ(answer.code, passed ? TCL_OK : TCL_ERROR) << format_as(planted.location);
        EXPECT_EQ(answer.printed, fmt::format("{}verify_placedb {}\nPlaceDB verification completed. Status {}\n",
                                              planted.printed, planted.counts, passed ? "PASSED" : "FAILED"));
    }
    EXPECT_EQ(run("fit_rpt_bcm_atoms -verify").code, TCL_OK);
}

TEST_F(DesignQueries, DumpAndFingerprintTheNetlist)
{
    const TEST_PROJECT project(PROBE_CIRCUIT);
    const QHD_DESIGN& design = QHD_DATABASE_UTILS::load_design(SNAPSHOT::SYNTHESIZED);
    const std::string cookie = run("fit_get_netlist_cookie").result;
    find_atom(*design.get_top_netlist(), "reduce_and_0")->set_lutmask(2);
    EXPECT_THAT(run("fit_get_netlist_cookie").result, AllOf(Not(cookie), Not("0")));

    run("fit_dump_atom_netlist -name x");
    for (const char* file : {"p.x.atom_netlist", "p.x.atm"})
        EXPECT_THAT(fio_read_file(file), HasSubstr("reduce_and_0"));
}

} // namespace
