#include "platform/timing/sta_reports.h"

#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

using DETAIL = STA_PATH_STYLE::DETAIL;

std::unique_ptr<RDB_TABLE_OBJECT> new_table(std::string name, RDB_ROW header)
{
    auto table = std::make_unique<RDB_TCL_TABLE_OBJECT>(std::move(name));
    table->add_row(std::move(header));
    return table;
}

std::string frequency_text(PICOSECONDS period)
{
    constexpr double PICOSECONDS_PER_MICROSECOND = 1e6;
    return fmt::format("{:.2f} MHz", PICOSECONDS_PER_MICROSECOND / period);
}

/// By clock id.
std::vector<std::string> clock_names(TDB_NETLIST& netlist)
{
    std::vector<std::string> names{"n/a"};
    for (const STA_CLOCK& clock : STA_SLACK_CALCULATOR(netlist).get_clocks())
        names.push_back(clock.name);
    return names;
}

/// The steps of one path, with a running total.
class PATH_TABLE {
public:
    PATH_TABLE(const STA_PATH& path, const STA_PATH_STYLE& style, std::string name)
        : m_path(path), m_style(style), m_chip(*CDB_CHIP_DB_ENTRY::get())
    {
        RDB_ROW header{"Total", "Incr", "Type", "Element"};
        if (style.shows_locations)
            header.emplace_back("Location");
        if (style.shows_fanouts)
            header.emplace_back("Fanout");
        m_table = new_table(std::move(name), std::move(header));
    }

    std::unique_ptr<RDB_TABLE_OBJECT> write()
    {
        const bool shows_clocks = m_style.detail != DETAIL::PATH_ONLY;
        if (shows_clocks)
            add_clock(m_path.launch_clock_edges, m_path.launch_time, "launch clock and external delay");
        for (const TDB_EDGE* edge : m_path.edges)
            if (!edge->is_check())
                add_edge(*edge);
        if (shows_clocks)
            add_required_time();
        return std::move(m_table);
    }

private:
    void add_required_time()
    {
        const bool is_long = m_path.slack.is_long_path_analysis();
        add_row(std::nullopt, "", "data arrival time");
        m_total = 0;
        add_row(m_path.relationship, "", "relationship, with uncertainty");
        add_clock(m_path.capture_clock_edges, m_path.capture_time, "latch clock and external delay");
        add_row(is_long ? -m_path.check_time : m_path.check_time, is_long ? "uTsu" : "uTh",
                m_path.edges.back()->get_src_node()->get_string_name());
        add_row(std::nullopt, "", "data required time");
    }

    void add_clock(const std::vector<const TDB_EDGE*>& edges, PICOSECONDS time, const char* title)
    {
        const PICOSECONDS end = m_total + time;
        if (m_style.detail != DETAIL::FULL_PATH || edges.empty()) {
            add_row(time, "", title);
            return;
        }
        for (const TDB_EDGE* edge : edges)
            add_edge(*edge);
        if (m_total != end)
            add_row(end - m_total, "", "clock latency and borrowed time");
    }

    void add_edge(const TDB_EDGE& edge)
    {
        constexpr std::array TYPES{"IC", "CELL", "uTco", "", "", "CLK"};
        const TDB_NODE& node = *edge.get_dst_node();
        if (m_style.shows_routing && edge.get_iterm())
            add_route(*edge.get_iterm());
        const CDB_ATOM_OTERM* output = node.get_oterm();
        add_row(edge.get_delay(m_path.slack.corner), TYPES[static_cast<size_t>(edge.get_kind())],
                node.get_string_name(), node.get_atom()->get_location_index(),
                output ? std::to_string(output->fanout().size()) : "");
    }

    /// The elements from the source of the input down to it, if the routing has them.
    void add_route(const CDB_ATOM_ITERM& input)
    {
        const CDB_RE_ROUTING& routing = m_chip.get_routing();
        const RECORD_ID first = routing.find_through_register(input.get_source());
        const RECORD_ID last = routing.find_through_register(&input);
        if (first == RECORD_ID::NONE || last == RECORD_ID::NONE)
            return;
        bool is_below_source = false;
        for (const RECORD_ID record : routing.path_to(last)) {
            if (is_below_source && routing.is_element(record))
                add_row(std::nullopt, "RE", m_chip.get_device().get_location_name(routing.get_gid(record)));
            is_below_source |= record == first;
        }
    }

    void add_row(std::optional<PICOSECONDS> step, const char* type, std::string element, GID location = GID::NONE,
                 std::string fanout = {})
    {
        m_total += step.value_or(0);
        RDB_ROW row{sta_format_time(m_total), step ? sta_format_time(*step) : "", type, std::move(element)};
        if (m_style.shows_locations)
            row.push_back(location == GID::NONE ? "" : m_chip.get_device().get_location_name(location));
        if (m_style.shows_fanouts)
            row.push_back(std::move(fanout));
        m_table->add_row(std::move(row));
    }

    const STA_PATH& m_path;
    const STA_PATH_STYLE& m_style;
    const CDB_CHIP_DB_ENTRY& m_chip;
    std::unique_ptr<RDB_TABLE_OBJECT> m_table;
    PICOSECONDS m_total = 0;
};

std::unique_ptr<RDB_TABLE_OBJECT> summarize_paths(TDB_NETLIST& netlist, const std::vector<STA_PATH>& paths,
                                                  std::string name)
{
    const std::vector<std::string> clocks = clock_names(netlist);
    auto table = new_table(std::move(name), {"Slack", "From Node", "To Node", "Launch Clock", "Latch Clock",
                                             "Relationship", "Clock Skew", "Data Delay", "Corner"});
    for (const STA_PATH& path : paths)
        table->add_row({sta_format_time(path.slack.slack), path.get_start().get_string_name(),
                        path.get_end().get_string_name(), clocks[path.slack.domain.src_clock_id],
                        clocks[path.slack.domain.dst_clock_id], sta_format_time(path.relationship),
                        sta_format_time(path.capture_time - path.launch_time), sta_format_time(path.get_data_delay()),
                        std::string(FDI_TIMING_MODEL::get_timing_model(path.slack.corner).name)});
    return table;
}

} // namespace

std::string sta_format_time(int64_t picoseconds)
{
    return fmt::format("{}{}.{:03}", picoseconds < 0 ? "-" : "", std::abs(picoseconds) / 1000,
                       std::abs(picoseconds) % 1000);
}

std::unique_ptr<RDB_TABLE_OBJECT> sta_report_clocks(TDB_NETLIST& netlist, std::string name)
{
    auto table = new_table(std::move(name), {"Clock Name", "Period", "Frequency", "Rise", "Fall", "Latency"});
    for (const STA_CLOCK& clock : STA_SLACK_CALCULATOR(netlist).get_clocks())
        table->add_row({clock.name, sta_format_time(clock.period), frequency_text(clock.period),
                        sta_format_time(clock.rise), sta_format_time(clock.fall), sta_format_time(clock.latency)});
    return table;
}

std::unique_ptr<RDB_TABLE_OBJECT> sta_report_fmax(TDB_NETLIST& netlist, std::string name)
{
    const std::vector<std::string> clocks = clock_names(netlist);
    auto table = new_table(std::move(name), {"Clock Name", "Fmax", "Minimum Period"});
    for (const auto& [clock, period] : sta_find_min_periods(netlist))
        table->add_row({clocks[clock], frequency_text(period), sta_format_time(period) + " ns"});
    return table;
}

std::unique_ptr<RDB_TABLE_OBJECT> sta_report_summary(TDB_NETLIST& netlist, std::optional<STA_CHECK> check,
                                                     std::string name)
{
    const std::map<int, STA_SUMMARY> by_clock =
        check ? STA_SLACK_CALCULATOR(netlist).get_summary_by_clock(STA_SCOPE::only(*check))
              : sta_check_pulse_widths(netlist);
    std::vector<std::pair<int, STA_SUMMARY>> rows(by_clock.begin(), by_clock.end());
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.second.worst_slack < b.second.worst_slack; });

    const std::vector<std::string> clocks = clock_names(netlist);
    auto table = new_table(std::move(name), {"Clock", "Slack", "End Point TNS", "Failing End Points"});
    for (const auto& [clock, summary] : rows)
        table->add_row({clocks[clock], sta_format_time(*summary.worst_slack),
                        sta_format_time(summary.total_negative_slack), std::to_string(summary.failing_endpoints)});
    return table;
}

std::unique_ptr<RDB_OBJECT> sta_report_paths(TDB_NETLIST& netlist, const std::vector<STA_PATH>& paths,
                                             const STA_PATH_STYLE& style, std::string name)
{
    if (style.detail == DETAIL::SUMMARY)
        return summarize_paths(netlist, paths, std::move(name));
    auto folder = std::make_unique<RDB_FOLDER_OBJECT>(std::move(name));
    folder->replace(summarize_paths(netlist, paths, "Summary of Paths"));
    for (size_t index = 0; index < paths.size(); ++index) {
        const std::string title =
            fmt::format("Path #{}: slack {}", index + 1, sta_format_time(paths[index].slack.slack));
        folder->replace(PATH_TABLE(paths[index], style, title).write());
    }
    return folder;
}
