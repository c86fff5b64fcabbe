#include "host/flow/fit_summary.h"

#include "platform/core/messages.h"
#include "platform/core/profiler.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/qhd_design.h"
#include "platform/reports/rdb_report.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/timing/sta_slack_calculator.h"

#include <algorithm>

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

std::string describe_slack(STA_SCOPE scope)
{
    const STA_SUMMARY summary = STA_SLACK_CALCULATOR().get_summary(scope);
    if (!summary.worst_slack)
        return "unconstrained";
    return fmt::format("{} ps, {} of {} endpoints fail", *summary.worst_slack, summary.failing_endpoints,
                       summary.endpoints);
}

ROWS describe_slacks(std::string_view moment)
{
    return {{fmt::format("Worst setup slack{}", moment), describe_slack(STA_SCOPE::setup())},
            {fmt::format("Worst hold slack{}", moment), describe_slack(STA_SCOPE::hold())}};
}

RDB_ROW describe_time(std::string_view what, double seconds)
{
    return {fmt::format("Time, {}", what), fmt::format("{:.2f} s", seconds)};
}

/// Of all the fits of this process.
double hold_repair_seconds()
{
    double seconds = 0;
    for (const GEN_PROFILE_BIN& bin : gen_profile_bins()) {
        if (bin.name == "IRSPAR" || bin.name == "FDRGN_EXPERT::do_post_finalize_hold_fixing")
            seconds += bin.seconds;
    }
    return seconds;
}

} // namespace

void HOST_FIT_SUMMARY::add_stage_time(std::string_view stage, double seconds)
{
    m_times.push_back(describe_time(stage, seconds));
    m_total_seconds += seconds;
}

void HOST_FIT_SUMMARY::note_state_before_hold_repair()
{
    constexpr std::string_view MOMENT = " before hold repair";
    m_before_hold_repair = describe_wire_use(QHD_DESIGN::current().get_chip(), MOMENT);
    std::ranges::move(describe_slacks(MOMENT), std::back_inserter(m_before_hold_repair));
    m_earlier_hold_repair_seconds = hold_repair_seconds();
}

void HOST_FIT_SUMMARY::report() const
{
    const CDB_CHIP_DB_ENTRY& chip = QHD_DESIGN::current().get_chip();
    const std::string_view moment = !m_before_hold_repair.empty()    ? " after hold repair"
                                    : chip.has_routing_information() ? ""
                                                                     : ", estimated";
    ROWS times = m_times;
    if (const double seconds = hold_repair_seconds() - m_earlier_hold_repair_seconds;
        !m_before_hold_repair.empty() && seconds > 0)
        times.push_back(describe_time("hold repair within finalize", seconds));
    times.push_back(describe_time("all stages", m_total_seconds));

    RDB_TABLE_OBJECT& table =
        RDB_REPORT::get_report(REPORT_LABEL::FIT).get_main_folder().create_table(std::string(TITLE), {"Item", "Value"});
    MSG_POST message(MSG_POST_TYPE::INFO, std::string(TITLE));
    for (const ROWS& rows :
         {describe_cells(chip), describe_wire_use(chip), m_before_hold_repair, describe_slacks(moment), times}) {
        for (const RDB_ROW& row : rows) {
            table.add_row(row);
            message.add_msg({MSG_POST_TYPE::INFO, fmt::format("{:<38}{}", row[0], row[1])});
        }
    }
    message.post();
}
