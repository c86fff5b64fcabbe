#include "host/flow/fit_summary.h"

#include "platform/core/messages.h"
#include "platform/core/profiler.h"
#include "platform/device/dev_device.h"
#include "platform/device/dygr_place_info.h"
#include "platform/device/fdi_timing_model.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/assignments.h"
#include "platform/project/qhd_design.h"
#include "platform/project/qhd_project.h"
#include "platform/reports/rdb_report.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/timing/sta_quick_timer.h"
#include "platform/timing/sta_reports.h"
#include "platform/timing/sta_slack_calculator.h"
#include "platform/timing/tdb_manager.h"

#include <fmt/ranges.h>

#include <algorithm>
#include <set>

namespace {

using ROWS = std::vector<RDB_ROW>;

struct CELL_KIND {
    const char* label;
    bool (CDB_ATOM_NODE::*matches)() const;
};

constexpr CELL_KIND CELL_KINDS[] = {
    {"LUTs", &CDB_ATOM_NODE::is_lcell},          {"Logic modules", &CDB_ATOM_NODE::is_logic_module},
    {"Registers", &CDB_ATOM_NODE::is_ff},        {"  in the routing fabric", &CDB_ATOM_NODE::is_route_register},
    {"LUTRAM cells", &CDB_ATOM_NODE::is_lutram}, {"Memory slices", &CDB_ATOM_NODE::is_ram},
    {"DSP blocks", &CDB_ATOM_NODE::is_mac},      {"Pins", &CDB_ATOM_NODE::is_io_pad},
};

ROWS describe_cells(const CDB_CHIP_DB_ENTRY& chip)
{
    const DEV_PARAMETERS& device = chip.get_device().get_parameters();
    ROWS rows{{"Device", fmt::format("family {}, {}x{} tiles, {} tracks", enum_number(device.family), device.width,
                                     device.height, device.tracks)}};
    const std::vector<CDB_ATOM_NODE*> atoms = chip.get_atom_netlist()->nodes();
    for (const CELL_KIND& kind : CELL_KINDS)
        if (const auto count = std::count_if(atoms.begin(), atoms.end(), std::mem_fn(kind.matches)))
            rows.push_back({kind.label, std::to_string(count)});
    return rows;
}

struct BLOCK_KIND {
    const char* label;
    DEVICE_ELEMENT kind;
};

constexpr BLOCK_KIND BLOCK_KINDS[] = {
    {"LABs used", DEVICE_ELEMENT::LAB},
    {"DSP blocks used", DEVICE_ELEMENT::DSP},
    {"RAM blocks used", DEVICE_ELEMENT::RAM_BLOCK},
};

/// Of the blocks of each kind that the device has, those that hold an atom.
ROWS describe_block_use(const CDB_CHIP_DB_ENTRY& chip)
{
    const DYGR_PLACE_INFO& places = chip.get_device().get_place_info();
    std::set<GID> used;
    for (const CDB_ATOM_NODE* atom : chip.get_atom_netlist()->nodes())
        if (atom->is_placed())
            used.insert(places.get_top_level_gid(atom->get_location_index()));
    ROWS rows;
    for (const auto& [label, kind] : BLOCK_KINDS) {
        const std::span<const GID> blocks = places.get_locations(kind);
        if (blocks.empty())
            continue;
        const auto count = std::ranges::count_if(blocks, [&used](GID block) { return used.contains(block); });
        rows.push_back({label, fmt::format("{} of {} ({:.1f}%)", count, blocks.size(),
                                           100.0 * static_cast<double>(count) / static_cast<double>(blocks.size()))});
    }
    return rows;
}

ROWS describe_wire_use(const CDB_CHIP_DB_ENTRY& chip, std::string_view moment = {})
{
    if (!chip.has_routing_information())
        return {};
    const DYGR_ROUTE_INFO& graph = chip.get_device().get_route_info();
    int64_t used = 0;
    int64_t all = 0;
    for (size_t index = 0; index < graph.size(); ++index) {
        const DYGR_ROUTE_ELEMENT& element = graph.get_element(routing_gid(index));
        const int length = element.is_clock_network() ? 0 : element.get_length();
        all += length;
        used += length > 0 && chip.get_routing().is_used(routing_gid(index)) ? length : 0;
    }
    return {{fmt::format("Wire use{}", moment),
             fmt::format("{} of {} tile lengths ({:.1f}%)", used, all, 100.0 * used / all)}};
}

/// Every endpoint is in one count: timed, untimed for want of a clock, or reached by no timed path.
std::string describe_slack(const STA_SUMMARY& summary)
{
    std::vector<std::string> counts;
    if (summary.worst_slack)
        counts.push_back(fmt::format("{} of {} endpoints fail", summary.failing_endpoints, summary.endpoints));
    for (const auto& [count, reason] : {std::pair{summary.unclocked_endpoints, "untimed for want of a clock"},
                                        std::pair{summary.pathless_endpoints, "reached by no timed path"}})
        if (count > 0)
            counts.push_back(fmt::format("{}{} {}", count, counts.empty() ? " endpoints" : "", reason));
    const std::string slack = summary.worst_slack ? fmt::format("{} ps", *summary.worst_slack) : "unconstrained";
    return counts.empty() ? slack : fmt::format("{}, {}", slack, fmt::join(counts, ", "));
}

ROWS describe_slacks(std::string_view moment)
{
    const STA_SUMMARY setup = STA_SLACK_CALCULATOR().get_summary(STA_SCOPE::setup());
    ROWS rows{{fmt::format("Worst setup slack{}", moment), describe_slack(setup)}};
    // Where nothing constrains setup, as in a design without registers, the longest path tells how fast it is.
    if (!setup.worst_slack) {
        const PICOSECONDS delay = std::max(STA_QUICK_TIMER(TDB_CORNER::SLOW_HOT).get_critical_path_delay(),
                                           STA_QUICK_TIMER(TDB_CORNER::SLOW_COLD).get_critical_path_delay());
        if (delay > 0)
            rows.push_back(
                {fmt::format("Longest path{}", moment), fmt::format("{} ns, unconstrained", sta_format_time(delay))});
    }
    rows.push_back({fmt::format("Worst hold slack{}", moment),
                    describe_slack(STA_SLACK_CALCULATOR().get_summary(STA_SCOPE::hold()))});
    return rows;
}

/// Empty when every constrained endpoint meets timing.
std::string describe_unmet_timing()
{
    std::vector<std::string> failures;
    for (const auto& [check, scope] : {std::pair{"setup", STA_SCOPE::setup()}, std::pair{"hold", STA_SCOPE::hold()}})
        if (const STA_SUMMARY summary = STA_SLACK_CALCULATOR().get_summary(scope); summary.failing_endpoints > 0)
            failures.push_back(fmt::format("worst {} slack {} ps, {} of {} endpoints fail", check,
                                           summary.worst_slack.value_or(0), summary.failing_endpoints,
                                           summary.endpoints));
    return failures.empty() ? "" : fmt::format("Timing is not met: {}", fmt::join(failures, "; "));
}

std::string registers(int count)
{
    return fmt::format("{} register{}", count, count == 1 ? "" : "s");
}

/// A clock that a constraint left out, or one that was put where it reaches no register, leaves registers untimed
/// without failing anything.
std::vector<std::string> describe_untimed_clocks()
{
    const STA_SLACK_CALCULATOR timing;
    const std::vector<SDC_CLOCK>& constraints = TDB_MANAGER::get()->get_constraints().clocks;
    std::vector<std::string> warnings;
    for (const auto& [source, count] : timing.get_unclocked_registers())
        warnings.push_back(
            fmt::format("No clock reaches {}, and nothing times the {} that it clocks", source, registers(count)));
    const std::set<int> used = timing.get_clocks_of_registers();
    for (const STA_CLOCK& clock : timing.get_clocks()) {
        const auto given = std::ranges::find(constraints, clock.name, &SDC_CLOCK::name);
        if (given == constraints.end() || given->sources.empty() || used.contains(clock.id))
            continue;
        std::vector<std::string> sources;
        for (const SDC_OBJECT& source : given->sources)
            sources.push_back(source.pattern);
        warnings.push_back(
            fmt::format("Clock {} reaches no register: {} clocks nothing", clock.name, fmt::join(sources, ", ")));
    }
    return warnings;
}

/// Without constraints every port that clocks a register has a clock of its own, which the user did not ask for.
ROWS describe_clocks()
{
    const bool are_default = TDB_MANAGER::get()->get_constraints().clocks.empty();
    ROWS rows;
    for (const STA_CLOCK& clock : STA_SLACK_CALCULATOR().get_clocks())
        rows.push_back({fmt::format("Clock {}", clock.name),
                        fmt::format("{} ns{}", sta_format_time(clock.period), are_default ? " (default)" : "")});
    return rows;
}

/// For each clock, the sum of the negative slacks of the endpoints that it captures.
ROWS describe_negative_slack()
{
    const STA_SLACK_CALCULATOR calculator;
    const std::map<int, STA_SUMMARY> setup = calculator.get_summary_by_clock(STA_SCOPE::setup());
    const std::map<int, STA_SUMMARY> hold = calculator.get_summary_by_clock(STA_SCOPE::hold());
    const auto total_of = [](const std::map<int, STA_SUMMARY>& summaries, int clock) {
        const auto found = summaries.find(clock);
        return sta_format_time(found == summaries.end() ? 0 : found->second.total_negative_slack);
    };
    ROWS rows;
    for (const STA_CLOCK& clock : calculator.get_clocks())
        rows.push_back({fmt::format("Total negative slack, {}", clock.name),
                        fmt::format("setup {} ns, hold {} ns", total_of(setup, clock.id), total_of(hold, clock.id))});
    return rows;
}

RDB_ROW describe_project()
{
    const QHD_PROJECT& project = QHD_PROJECT::current();
    const FIO_PATH home = project.get_lasting_directory();
    return {"Project", fmt::format("{}, reports in {}", home.string(),
                                   (home / project.get_output_directory().filename()).string())};
}

RDB_ROW describe_time(std::string_view what, double seconds)
{
    return {fmt::format("Time, {}", what), fmt::format("{:.2f} s", seconds)};
}

/// Of all the fits of this process.
std::pair<double, int> hold_repair_work()
{
    std::pair<double, int> work;
    for (const GEN_PROFILE_BIN& bin : gen_profile_bins()) {
        if (bin.name == "IRSPAR" || bin.name == "FDRGN_EXPERT::do_post_finalize_hold_fixing") {
            work.first += bin.seconds;
            work.second += bin.calls;
        }
    }
    return work;
}

/// Hold repair is entered at each finalize, and repairs only where the project asks it to on all paths.
bool hold_repair_ran(int earlier_calls)
{
    const HDB_OPTION* option = HDB_OPTION::get_option(PROJECT_OPTION::OPTIMIZE_HOLD_TIMING);
    return option && option->get_enum_value() == OPTION_VALUE::ALL_PATHS && hold_repair_work().second > earlier_calls;
}

} // namespace

void HOST_FIT_SUMMARY::add_time(std::string_view what, double seconds)
{
    m_times.push_back(describe_time(what, seconds));
}

void HOST_FIT_SUMMARY::note_state_before_finalize()
{
    // Named when it is known what finalize did.
    m_before_finalize = describe_wire_use(QHD_DESIGN::current().get_chip());
    std::ranges::move(describe_slacks(""), std::back_inserter(m_before_finalize));
    std::tie(m_earlier_hold_repair_seconds, m_earlier_hold_repair_calls) = hold_repair_work();
}

void HOST_FIT_SUMMARY::measure()
{
    const CDB_CHIP_DB_ENTRY& chip = QHD_DESIGN::current().get_chip();
    const bool repaired_hold = !m_before_finalize.empty() && hold_repair_ran(m_earlier_hold_repair_calls);
    const std::string_view moment = repaired_hold                    ? " after hold repair"
                                    : !m_before_finalize.empty()     ? " after finalize"
                                    : chip.has_routing_information() ? ""
                                                                     : ", estimated";
    ROWS before = m_before_finalize;
    for (RDB_ROW& row : before)
        row[0] += repaired_hold ? " before hold repair" : " before finalize";
    if (repaired_hold) {
        m_times.push_back(
            describe_time("hold repair within finalize", hold_repair_work().first - m_earlier_hold_repair_seconds));
    }
    m_design.clear();
    for (ROWS rows : {describe_cells(chip), describe_block_use(chip), describe_wire_use(chip), before,
                      describe_slacks(moment), describe_clocks(), describe_negative_slack()})
        std::ranges::move(rows, std::back_inserter(m_design));
    m_unmet_timing = describe_unmet_timing();
    m_untimed_clocks = describe_untimed_clocks();
}

void HOST_FIT_SUMMARY::report() const
{
    RDB_TABLE_OBJECT& table =
        RDB_REPORT::get_report(REPORT_LABEL::FIT).get_main_folder().create_table(std::string(TITLE), {"Item", "Value"});
    MSG_POST message(MSG_POST_TYPE::INFO, std::string(TITLE));
    for (const ROWS& rows : {m_design, {describe_project()}, m_times, {describe_time("in all", elapsed())}}) {
        for (const RDB_ROW& row : rows) {
            table.add_row(row);
            message.add_msg({MSG_POST_TYPE::INFO, fmt::format("{:<38}{}", row[0], row[1])});
        }
    }
    message.set_always_shown();
    message.post();
    if (!m_unmet_timing.empty())
        msg_warning("{}", m_unmet_timing);
    for (const std::string& warning : m_untimed_clocks)
        msg_warning("{}", warning);
}
