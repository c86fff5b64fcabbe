// Fits a chain of blocks, changes the logic of one, and fits it again in three ways. Prints the time of each, and fails
// unless each result is legal, behaves as the new logic, and has left the preserved blocks where they were.

#include "host/flow/run_fit.h"
#include "platform/core/messages.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/tcl/interpreter.h"
#include "tests/support/simulator.h"
#include "tests/support/test_netlist.h"
#include "tests/support/test_project.h"

#include <fmt/format.h>

namespace {

constexpr int BLOCKS = 10;
constexpr int CHANGED_BLOCK = BLOCKS / 2;
constexpr int BUS_WIDTH = 16;
constexpr int BLOCK_LUTS = 600;
constexpr int BLOCK_REGISTERS = 200;

std::string block_model(int block, uint64_t seed)
{
    const std::string text = random_blif({BUS_WIDTH, BUS_WIDTH, BLOCK_LUTS, BLOCK_REGISTERS, seed});
    return fmt::format(".model block{}{}", block, text.substr(text.find('\n')));
}

/// Registers stand between the blocks, as they would around a reconfigurable region.
std::string chain_blif(uint64_t seed_of_changed_block)
{
    std::string top = ".model chain\n.inputs clk\n";
    std::string models;
    for (int bit = 0; bit < BUS_WIDTH; ++bit)
        top += fmt::format(".inputs bus0_{0}\n.outputs bus{1}_{0}\n", bit, BLOCKS);
    for (int block = 0; block < BLOCKS; ++block) {
        std::string pins;
        for (int bit = 0; bit < BUS_WIDTH; ++bit) {
            top += fmt::format(".latch bus{0}_{1} in{0}_{1} re clk 0\n.latch out{0}_{1} bus{2}_{1} re clk 0\n", block,
                               bit, block + 1);
            pins += fmt::format(" i{1}=in{0}_{1} o{1}=out{0}_{1}", block, bit);
        }
        top += fmt::format(".subckt block{0} clk=clk{1}\n.cname b{0}\n", block, pins);
        models += block_model(block, block == CHANGED_BLOCK ? seed_of_changed_block : block);
    }
    return top + ".end\n" + models;
}

struct FLOW {
    const char* name;
    bool preserves;
    const char* fast_preserve;
};

constexpr FLOW FLOWS[] = {
    {"Full fit", false, ""},
    {"90% preserved", true, ""},
    {"90% preserved, Fast Preservation", true, "auto"},
};

double timed_fit()
{
    const CFG_OVERRIDE without_ecoshell("fdrgn_postfit_scopelink", "off");
    const MSG_CAPTURE messages;
    const GEN_STOPWATCH stopwatch;
    try {
        host_run_fit({});
    } catch (const std::exception&) {
        fmt::print(stderr, "{}", messages.text());
        throw;
    }
    return stopwatch.seconds();
}

TEST(BENCH, FastPreservation)
{
    const ATCL_INTERPRETER tcl;
    const std::string changed = chain_blif(BLOCKS);
    const SIMULATOR wanted(TEST_NETLIST(changed).top());
    const TEST_PROJECT project(chain_blif(CHANGED_BLOCK));
    project->set_assignment(PROJECT_OPTION::PARTITION, "reconfigurable", fmt::format("b{}", CHANGED_BLOCK));
    timed_fit();
    QHD_DATABASE_UTILS::load_design(SNAPSHOT::FINAL);
    const std::vector<GID> layout = project.layout_of_top();
    const FIO_PATH final_snapshot = QHD_DATABASE_UTILS::get_snapshot_path(SNAPSHOT::FINAL);
    const std::string first_fit = fio_read_file(final_snapshot);

    fmt::print("{:<34}{:>8}  {:<7}{:<7}{}\n", "Second fit", "Seconds", "Legal", "Equal", "Top untouched");
    for (const FLOW& flow : FLOWS) {
        QHD_DATABASE_UTILS::unload_design();
        fio_write_file(final_snapshot, first_fit);
        project.update(changed,
                       flow.preserves ? std::vector<std::string>{"root_partition"} : std::vector<std::string>{});
        project->set_assignment(PROJECT_OPTION::FAST_PRESERVE, flow.fast_preserve);
        const double seconds = timed_fit();

        const QHD_DESIGN& design = QHD_DATABASE_UTILS::load_design(SNAPSHOT::FINAL);
        const bool is_legal = project.faults().empty();
        const bool is_equal = same_behaviour(wanted, *design.get_top_netlist());
        const bool is_untouched = !flow.preserves || project.layout_of_top() == layout;
        const auto verdict = [](bool holds) { return holds ? "yes" : "NO"; };
        fmt::print("{:<34}{:>8.2f}  {:<7}{:<7}{}\n", flow.name, seconds, verdict(is_legal), verdict(is_equal),
                   flow.preserves ? verdict(is_untouched) : "-");
        EXPECT_TRUE(is_legal && is_equal && is_untouched) << flow.name << testing::PrintToString(project.faults());
    }
}

} // namespace
