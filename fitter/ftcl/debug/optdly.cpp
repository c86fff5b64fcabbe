#include "fitter/ftcl/debug/optdly.h"

#include "fitter/ftcl/debug/command_frame.h"
#include "fitter/ftcl/debug/descriptions.h"
#include "fitter/ftcl/frame/commands.h"

#include <algorithm>

namespace {

int to_int(int64_t value)
{
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::string hop_text(const FDI_DELAY& delay)
{
    return fmt::format("({:g},{},{:g},{}) ", delay.max_rise, FDI_DELAY::to_picoseconds(delay.max_fall), delay.min_rise,
                       FDI_DELAY::to_picoseconds(delay.min_fall));
}

} // namespace

PTI_ROUTING_ANNOTATOR ftcl_build_annotator(const DYGR_ROUTE_INFO& graph)
{
    ftcl_print("Building PTI_ROUTING_ANNOTATOR...");
    return {graph, FDI_TIMING_MODEL::get_timing_model(TDB_CORNER::SLOW_HOT)};
}

FTCL_OPTDLY& FTCL_OPTDLY::get(MODE mode)
{
    static std::optional<FTCL_OPTDLY> instance;
    const DEV_DEVICE& device = ftcl_project_device();
    if (!instance || &instance->m_device != &device || instance->m_part != device.get_parameters())
        instance.emplace(device, mode);
    return *instance;
}

FTCL_OPTDLY::FTCL_OPTDLY(const DEV_DEVICE& device, MODE mode)
    : m_device(device),
      m_part(device.get_parameters()),
      m_graph(device.get_route_info()),
      m_entry_of_node(m_graph.size(), NOT_FINALIZED)
{
    if (mode == MODE::NTD)
        ftcl_print("Skipping PTI_ROUTING_ANNOTATOR. NTD mode");
    else
        m_annotator.emplace(ftcl_build_annotator(m_graph));
    ftcl_print("FTCL_OPTDLY ready");
}

FTCL_OPTDLY::~FTCL_OPTDLY()
{
    ftcl_write_line("FTCL_OPTDLY DTor");
}

void FTCL_OPTDLY::start(GID gid, int64_t wx, int64_t wy)
{
    const auto [x, y] = m_graph.get_element(gid).get_xy();
    m_window = {std::max(to_int(x - wx), 0), std::max(to_int(y - wy), 0), std::min(to_int(x + wx), m_part.width),
                std::min(to_int(y + wy), m_part.height)};
    ftcl_print("Start from {} ({},{}) Bbox ({},{} -> ({},{})", m_graph.get_name(gid), x, y, m_window.x_min,
               m_window.y_min, m_window.x_max, m_window.y_max);

    for (const FTCL_OPTDLY_ENTRY& entry : m_finalized)
        m_entry_of_node[index_of(entry.step.gid)] = NOT_FINALIZED;
    m_finalized.clear();
    m_open = {};
    m_open.push({get_start_delay(gid), GID::NONE});
}

FTCL_OPTDLY_STEP FTCL_OPTDLY::get_start_delay(GID gid) const
{
    if (!m_annotator)
        return {0, 0, gid};
    const PTI_HOP_DELAY hop = m_annotator->get_gid_to_gid_delay(GID::NONE, gid);
    ftcl_print("startDly wiredly: {:g},{:g} childdly: {:g},{:g}", hop.wire.max_rise, hop.wire.max_fall,
               hop.child.max_rise, hop.child.max_fall);
    return {hop.child.max_rise, hop.child.max_fall, gid};
}

FTCL_OPTDLY_STEP FTCL_OPTDLY::extend(const FTCL_OPTDLY_STEP& from, GID to) const
{
    if (!m_annotator) {
        const auto cost = static_cast<float>(m_graph.get_element(to).get_length() + 1);
        return {from.rise + cost, from.fall + cost, to};
    }
    const FDI_DELAY cost = m_annotator->get_gid_to_gid_delay(from.gid, to).total();
    return {from.rise + cost.max_rise, from.fall + cost.max_fall, to};
}

std::optional<FTCL_OPTDLY_STEP> FTCL_OPTDLY::next_reached()
{
    while (!m_open.empty()) {
        const FTCL_OPTDLY_ENTRY entry = m_open.top();
        const GID gid = entry.step.gid;
        m_open.pop();
        if (is_finalized(gid))
            continue;
        m_entry_of_node[index_of(gid)] = static_cast<uint32_t>(m_finalized.size());
        m_finalized.push_back(entry);

        if (entry.parent != GID::NONE && m_graph.is_lab_input_mux(gid))
            return entry.step;
        for (const GID next : m_graph.fanout_gids(gid))
            if (!is_finalized(next) && m_window.contains(m_graph.get_element(next).get_mux_xy()))
                m_open.push({extend(entry.step, next), gid});
    }
    return std::nullopt;
}

std::optional<FTCL_OPTDLY_PATH> FTCL_OPTDLY::get_stored_path(GID gid) const
{
    if (!m_graph.contains(gid) || !is_finalized(gid)) {
        ftcl_print("ERROR: Route-graph node {} for node {} not {}", is_routing_gid(gid) ? int64_t{index_of(gid)} : -1,
                   gid, m_graph.contains(gid) ? "popped" : "in expdata");
        return std::nullopt;
    }
    FTCL_OPTDLY_PATH path;
    while (gid != GID::NONE) {
        const FTCL_OPTDLY_ENTRY& entry = m_finalized[m_entry_of_node[index_of(gid)]];
        path.push_back(entry.step);
        gid = entry.parent;
    }
    return path;
}

std::optional<FTCL_OPTDLY_PATH> FTCL_OPTDLY::xlatePath(GID gid, int dx, int dy) const
{
    const std::optional<FTCL_OPTDLY_PATH> stored = get_stored_path(gid);
    if (!stored) {
        ftcl_print("xlatePath: Failed to find stored path to {}", gid);
        return std::nullopt;
    }
    FTCL_OPTDLY_PATH path;
    for (auto step = stored->rbegin(); step != stored->rend(); ++step) {
        const DYGR_ROUTE_ELEMENT& element = m_graph.get_element(step->gid);
        const GID moved = m_graph.get_gid(element.get_element_enum(), to_int(int64_t{dx} + element.get_x()),
                                          to_int(int64_t{dy} + element.get_y()), element.get_z(), element.get_index());
        if (moved == GID::NONE) {
            ftcl_print("xlatePath: Failed to find xgid for {}", step->gid);
            return std::nullopt;
        }
        path.push_back(path.empty() ? FTCL_OPTDLY_STEP{0, 0, moved} : extend(path.back(), moved));
    }
    std::reverse(path.begin(), path.end());
    return path;
}

void FTCL_OPTDLY::print_step(std::string_view indent, const FTCL_OPTDLY_STEP& step) const
{
    ftcl_print("{}[{:g},{:g}]  {} {}", indent, step.rise, step.fall, step.gid, ftcl_gid_description(m_graph, step.gid));
}

void FTCL_OPTDLY::print_path(const FTCL_OPTDLY_PATH& path) const
{
    for (auto step = path.rbegin(); step != path.rend(); ++step)
        print_step(" ", *step);
}

// An element that several paths reach is listed once for each of them.
void FTCL_OPTDLY::report(GID gid, unsigned levels, bool with_delays, bool downhill) const
{
    std::queue<std::pair<GID, unsigned>> pending;
    if (levels > 0)
        pending.emplace(gid, 1);
    for (; !pending.empty(); pending.pop()) {
        const auto [parent, level] = pending.front();
        ftcl_print("Level {} {}", level, ftcl_gid_description(m_graph, parent));
        for (const GID neighbour : downhill ? m_graph.fanout_gids(parent) : m_graph.fanin_gids(parent)) {
            if (neighbour != parent && level < levels)
                pending.emplace(neighbour, level + 1);
            ftcl_print("  {} {}{}", neighbour, ftcl_gid_description(m_graph, neighbour),
                       with_delays ? delay_text(parent, neighbour, downhill) : "");
        }
    }
}

std::string FTCL_OPTDLY::delay_text(GID parent, GID neighbour, bool downhill) const
{
    if (!m_annotator || !m_annotator->get_wire_class(parent))
        return " Parent wireclass is illegal";
    if (!m_annotator->get_wire_class(neighbour))
        return " Child wireclass is illegal";
    const PTI_HOP_DELAY hop = downhill ? m_annotator->get_gid_to_gid_delay(parent, neighbour)
                                       : m_annotator->get_gid_to_gid_delay(neighbour, parent);
    return " WireDly " + hop_text(hop.wire) + " CdDly " + hop_text(hop.child);
}

int fit_rpt_opt_dly(ATCL_ARGS& args)
{
    ftcl_require_project();
    const GID begin = ftcl_get_gid_option(args, "begid");
    const int wx = *args.get_int_arg_option("wx");
    const int wy = *args.get_int_arg_option("wy");
    const bool print_each = args.get_no_arg_option("print");
    FTCL_OPTDLY& search = FTCL_OPTDLY::get(FTCL_OPTDLY::MODE::TIMING_DRIVEN);
    if (const std::optional<std::string> fault = ftcl_check_rt_elem(search.get_graph(), begin))
        return args.error(*fault);

    search.start(begin, wx, wy);
    ftcl_print("ftcl_rpt_opt_dly from {}", ftcl_gid_description(search.get_graph(), begin));
    size_t count = 0;
    for (; const std::optional<FTCL_OPTDLY_STEP> reached = search.next_reached(); ++count)
        if (print_each)
            search.print_step("  ", *reached);
    ftcl_print("ftcl_rpt_opt_dly found {} reachable leims. Use rpt_opt_dly_path to get path+delay", count);
    return args.ok();
}

int fit_rpt_opt_dly_path(ATCL_ARGS& args)
{
    ftcl_require_project();
    const GID end = ftcl_get_gid_option(args, "endid");
    const std::optional<int> dx = args.get_int_arg_option("dx");
    const std::optional<int> dy = args.get_int_arg_option("dy");
    ftcl_print("ftcl_rpt_opt_dly_path to {}", end);

    const FTCL_OPTDLY& search = FTCL_OPTDLY::get(FTCL_OPTDLY::MODE::TIMING_DRIVEN);
    const std::optional<FTCL_OPTDLY_PATH> path =
        dx || dy ? search.xlatePath(end, dx.value_or(0), dy.value_or(0)) : search.get_stored_path(end);
    if (!path) {
        ftcl_print("ERROR: failed to find stored-path");
        return args.ok();
    }
    search.print_path(*path);
    const std::array delays{Tcl_NewDoubleObj(path->front().rise), Tcl_NewDoubleObj(path->front().fall)};
    Tcl_SetObjResult(args.interp(), Tcl_NewListObj(delays.size(), delays.data()));
    return TCL_OK;
}

int fit_rpt_connectivity(ATCL_ARGS& args)
{
    ftcl_require_project();
    const GID gid = ftcl_get_gid_option(args, "gid");
    const unsigned levels = *args.get_uint_arg_option("levels");
    const bool with_delays = args.get_no_arg_option("delay");
    const FTCL_OPTDLY& search =
        FTCL_OPTDLY::get(with_delays ? FTCL_OPTDLY::MODE::TIMING_DRIVEN : FTCL_OPTDLY::MODE::NTD);
    if (const std::optional<std::string> fault = ftcl_check_rt_elem(search.get_graph(), gid))
        return args.error(*fault);

    if (args.get_no_arg_option("uphill") && !args.get_no_arg_option("downhill"))
        search.report_uphill(gid, levels, with_delays);
    else
        search.report_downhill(gid, levels, with_delays);
    return args.ok();
}
