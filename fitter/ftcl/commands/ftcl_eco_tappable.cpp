// Samples of the points in a clock domain to which a tap could be attached after the fit.

#include "fitter/ftcl/basic/ftcl_eco_basic.h"
#include "fitter/ftcl/eco/ftcl_eco_tcl.h"
#include "fitter/ftcl/eco/ftcl_eco_words.h"
#include "fitter/ftcl/edits/ftcl_eco_shuffle.h"
#include "fitter/ftcl/frame/commands.h"
#include "fitter/ftcl/frame/debug_print.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/files.h"
#include "platform/device/dygr_route_info.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/placement/port_map.h"
#include "platform/project/qhd_design.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>
#include <unordered_set>

namespace {

constexpr uint32_t SAMPLE_SEED = 1234;
/// After this many nodes that the clock passes through, every node that it reaches counts as a sink.
constexpr unsigned MAX_TRAVERSALS = 1000;

bool ftcl_eco_iterm_is_mapped(const CDB_ATOM_ITERM* iterm)
{
    return U2B2_PORT_MAP_DB::get_pin(iterm) != GID::NONE || is_routing_gid(iterm->get_my_node()->get_location_index());
}

/// Whether its whole route is one fixed link from pin to pin.
bool ftcl_eco_iterm_has_dedicated_feed(const CDB_RE_ROUTING& routing, const CDB_ATOM_ITERM* iterm)
{
    const RECORD_ID sink = routing.find(iterm);
    const std::vector<RECORD_ID> path = sink == RECORD_ID::NONE ? std::vector<RECORD_ID>{} : routing.path_to(sink);
    return path.size() == 4 && routing.is_port(path[0]) && routing.is_element(path[1]) && routing.is_element(path[2]) &&
           routing.get_dygr_route_info().get_top_level_graph_from_edge(
               routing.get_gid(path[1]), routing.get_gid(path[2])) == GRAPH_TYPE::DEDICATED;
}

bool ftcl_eco_iterm_route_is_unshared(const CDB_RE_ROUTING& routing, const CDB_ATOM_ITERM* iterm)
{
    const RECORD_ID sink = routing.find(iterm);
    const RECORD_ID pin = sink == RECORD_ID::NONE ? sink : routing.get_parent(sink);
    return pin == RECORD_ID::NONE || routing.get_child_count(pin) == 1;
}

bool is_tappable(const CDB_RE_ROUTING& routing, const CDB_ATOM_ITERM* iterm)
{
    return ftcl_eco_iterm_is_mapped(iterm) && !iterm->is_global() &&
           !ftcl_eco_iterm_has_dedicated_feed(routing, iterm) && ftcl_eco_iterm_route_is_unshared(routing, iterm);
}

struct CLOCK_SINKS {
    std::vector<const CDB_ATOM_NODE*> nodes;
    unsigned fanouts_considered = 0;
};

/// Follows the clock through every node that it does not reach on a global network.
CLOCK_SINKS find_clock_sinks(const CDB_ATOM_OTERM* clock)
{
    CLOCK_SINKS sinks;
    std::unordered_set<const CDB_ATOM_NODE*> visited;
    unsigned traversals = 0;
    for (std::vector<const CDB_ATOM_OTERM*> stack{clock}; !stack.empty();) {
        const std::vector<CDB_ATOM_ITERM*> fanout = stack.back()->fanout();
        stack.pop_back();
        for (const CDB_ATOM_ITERM* iterm : fanout) {
            ++sinks.fanouts_considered;
            const CDB_ATOM_NODE* node = iterm->get_my_node();
            if (!visited.insert(node).second)
                continue;
            if (iterm->is_global() || traversals >= MAX_TRAVERSALS) {
                sinks.nodes.push_back(node);
            } else if (const CDB_ATOM_OTERM* output = node->get_single_oterm()) {
                ftcl_debug_print("Traverse through non-global fanout %d %s", node->get_id(), node->get_string_hpath());
                stack.push_back(output);
                ++traversals;
            }
        }
    }
    return sinks;
}

std::vector<std::string> list_tappable_iterms(const QHD_DESIGN& design, const CDB_ATOM_OTERM* clock)
{
    const CLOCK_SINKS sinks = find_clock_sinks(clock);
    std::vector<std::string> lines;
    size_t examined = 0;
    for (const CDB_ATOM_NODE* node : sinks.nodes) {
        examined += node->iterms().size();
        for (const CDB_ATOM_ITERM* iterm : node->iterms()) {
            if (!is_tappable(design.get_chip().get_routing(), iterm))
                continue;
            const int index = iterm->get_literal_index();
            lines.push_back(stl_sprintf("%s, %s%s", node->get_string_hpath(), iterm->get_wysiwyg_port_name(),
                                        index == 0 ? "" : stl_sprintf("[%d]", index)));
        }
    }
    ftcl_debug_print("Found %u tappable iterms after considering %u fanout (iterms=%u, non-tappable=%u)", lines.size(),
                     sinks.fanouts_considered, examined, examined - lines.size());
    return lines;
}

/// On a global network that the clock drives itself, or through one buffer or gate.
bool is_clocked_by(const CDB_ATOM_NODE* reg, const CDB_ATOM_OTERM* clock)
{
    const CDB_ATOM_ITERM* input = reg->get_input_term_by_type(INPUT_PORT::CLK);
    const CDB_ATOM_OTERM* source = input && input->is_global() ? input->get_source() : nullptr;
    if (!source || source == clock)
        return source != nullptr;
    const CDB_ATOM_NODE* driver = source->get_my_node();
    return !driver->is_ff() && std::ranges::any_of(driver->iterms(), [&](const CDB_ATOM_ITERM* iterm) {
        return iterm->get_source() == clock;
    });
}

std::vector<std::string> list_tappable_registers(const QHD_DESIGN& design, const CDB_ATOM_OTERM* clock)
{
    std::vector<std::string> lines;
    size_t considered = 0;
    size_t outputs = 0;
    for (const CDB_ATOM_NODE* node : design.get_top_netlist()->nodes()) {
        if (!node->is_ff() || CUT_HIPI_UTIL::is_ff_bypassed(node) || design.get_partition_of(node).is_debug() ||
            !is_clocked_by(node, clock))
            continue;
        ++considered;
        outputs += node->oterms().size();
        for (const CDB_ATOM_OTERM* oterm : node->oterms()) {
            if (oterm->get_instance_name()->test_flag(HDB_INSTANCE_NAME_FLAG::USER_REGISTER))
                lines.push_back(oterm->get_string_hpath());
        }
    }
    ftcl_debug_print("Found %u tappable FFs after considering %u fanout (oterms=%u, non-tappable=%u)", lines.size(),
                     considered, outputs, outputs - lines.size());
    return lines;
}

/// A negative count takes every line.
void write_sample(std::vector<std::string> lines, int count, const std::string& file)
{
    ftcl_eco_shuffle(lines, SAMPLE_SEED);
    lines.resize(std::min<size_t>(lines.size(), static_cast<unsigned>(count)));
    std::string text;
    for (const std::string& line : lines)
        text += line + '\n';
    fio_write_file(file, text);
}

int print_tappable(const ATCL_ARGS& args, std::vector<std::string> (&list)(const QHD_DESIGN&, const CDB_ATOM_OTERM*))
{
    const std::string& count_text = args.get_one_arg_option("count");
    const std::string& clock_name = args.get_one_arg_option("clock");
    const std::string& file = args.get_one_arg_option("file");
    ftcl_debug_print("%s: count=%s clk=%s fname=%s", args.command().name, count_text, clock_name, file);
    const std::optional<int> count = ftcl_eco_read_int(count_text);
    if (!count)
        return args.error(stl_sprintf("-count takes an integer, not \"%s\"", count_text));
    ftcl_debug_print("%s: n=%d, clk=%s, fname=%s", args.command().name, *count, clock_name, file);
    if (*count == 0)
        return args.ok();
    if (!ftcl_eco_require_environment())
        return TCL_ERROR;

    if (const CDB_ATOM_OTERM* clock = ftcl_eco_get_signal_by_name(clock_name)) {
        write_sample(list(QHD_DESIGN::current(), clock), *count, file);
    } else {
        ftcl_debug_print("Failed to find clk_oterm: %s", clock_name);
        ftcl_eco_post_message("warning", "ECO: There is no clock signal %s, so no file is written.", clock_name);
    }
    return args.ok();
}

} // namespace

int print_tappable_iterms(ATCL_ARGS& args)
{
    return print_tappable(args, list_tappable_iterms);
}

int print_tappable_registers(ATCL_ARGS& args)
{
    return print_tappable(args, list_tappable_registers);
}
