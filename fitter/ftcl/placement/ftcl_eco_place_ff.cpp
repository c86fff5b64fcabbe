// Moves a register to where its worst slack is best, by a flood fill that spreads as long as it finds good places.

#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/placement/ftcl_eco_locations.h"
#include "fitter/ftcl/placement/ftcl_eco_place_candidate.h"
#include "fitter/ftcl/placement/ftcl_eco_place_checks.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/device/dev_device.h"
#include "platform/engines/editor/vcm_util.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>
#include <deque>

namespace {

constexpr int START_WEIGHT = 100;
constexpr int DEFAULT_THRESHOLD = 75;
constexpr float FACTOR_NOT_WORSE = 1.5F;
constexpr float FACTOR_WORSE = 0.3F;
constexpr float FACTOR_ILLEGAL = 0.93F;
/// A driver behind fabric registers pulls less than one next door.
constexpr float PIPELINED_FANIN_WEIGHT = 0.5F;

struct FTCL_ECO_SEARCH_PARAMS {
    /// The search ends once it has legalized more locations than this.
    int checks;
    /// A location of less weight does not spread.
    int threshold;
};

/// A weight that leaves the range of an int ends its branch.
int scale_weight(int weight, int slack, int reference)
{
    const float factor = slack == FTCL_ECO_ILLEGAL_SLACK ? FACTOR_ILLEGAL
                         : slack >= reference            ? FACTOR_NOT_WORSE
                                                         : FACTOR_WORSE;
    const float product = static_cast<float>(weight) * factor;
    return std::abs(product) >= -static_cast<float>(INT_MIN) ? INT_MIN : static_cast<int>(product);
}

class COORDINATE_SEARCH {
public:
    COORDINATE_SEARCH(CDB_ATOM_NODE* node, std::vector<BBOX> regions, FTCL_ECO_SEARCH_PARAMS params)
        : m_node(node), m_regions{{}, std::move(regions)}, m_params(params), m_checkpoint(m_context.get_checkpoint_id())
    {
    }

    /// Leaves the node at the best location and answers its slack. Without a legal one nothing has changed.
    int search_coords(XY start)
    {
        eval(start, FTCL_ECO_ILLEGAL_SLACK);
        m_weights[start] = START_WEIGHT;
        for (std::deque<XY> queue{start}; !queue.empty(); queue.pop_front()) {
            if (m_weights[queue.front()] >= m_params.threshold && !expand(queue.front(), queue))
                break;
        }
        if (ftcl_eco_debug_place_node())
            print_stats(start);
        m_context.restore_checkpoint(m_checkpoint);
        return m_best_slack;
    }

private:
    /// Evaluates the neighbours and queues them, the heaviest first. False when the search is over.
    bool expand(XY from, std::deque<XY>& queue)
    {
        const int reference = m_best_slack;
        std::vector<XY> found;
        for (const XY tile :
             {XY{from.x, from.y - 1}, {from.x - 1, from.y}, {from.x, from.y + 1}, {from.x + 1, from.y}}) {
            if (!m_regions.contains(tile) || m_weights.contains(tile))
                continue;
            const int slack = eval(tile, reference);
            m_weights[tile] = scale_weight(m_weights[from], slack, reference);
            ++(slack == FTCL_ECO_ILLEGAL_SLACK ? m_illegal_checks : m_slack_checks);
            if (m_slack_checks > m_params.checks || m_best_slack > 0)
                return false;
            found.push_back(tile);
        }
        std::ranges::stable_sort(found, std::greater(), [this](XY tile) { return m_weights[tile]; });
        queue.insert(queue.end(), found.begin(), found.end());
        return true;
    }

    int eval(XY tile, int reference)
    {
        if (reference != FTCL_ECO_ILLEGAL_SLACK)
            m_context.vcm.set_implement_sta_option(VCM_IMPLEMENT_STA_MODE::INCR_ONLY);
        if (!ftcl_eco_move_to_xy(m_node, tile, true).is_success()) {
            m_context.restore_checkpoint(m_checkpoint);
            return FTCL_ECO_ILLEGAL_SLACK;
        }
        const int slack = ftcl_eco_get_node_slack(m_node);
        if (ftcl_eco_debug_place_node())
            ftcl_debug_print("eval((%d, %d)) = %d", tile.x, tile.y, slack);
        if (slack > m_best_slack) {
            m_best = tile;
            m_best_slack = slack;
            m_checkpoint = m_context.get_checkpoint_id();
        }
        return slack;
    }

    void print_stats(XY start) const
    {
        ftcl_debug_print("search_coords() performed expensive slack checks: %d", m_slack_checks);
        ftcl_debug_print("search_coords() performed inexpensive illegal checks: %d", m_illegal_checks);
        ftcl_debug_print("start.coords = (%d, %d)", start.x, start.y);
        print_weights();
        ftcl_debug_print("best (%d, %d) slack = %d", m_best.x, m_best.y, m_best_slack);
    }

    void print_weights() const
    {
        BBOX bounds;
        for (const auto& [tile, weight] : m_weights)
            bounds.extend(tile);
        for (int y = bounds.y_max; y >= bounds.y_min; --y) {
            std::string line = stl_sprintf("%3d   ", y);
            for (int x = bounds.x_min; x <= bounds.x_max; ++x)
                line += m_weights.contains({x, y}) ? stl_sprintf("%3d ", m_weights.at({x, y})) : "    ";
            ftcl_debug_print("%s", line);
        }
        std::string axis = "      ";
        for (int x = bounds.x_min; x <= bounds.x_max; ++x)
            axis += stl_sprintf("%3d ", x);
        ftcl_debug_print("%s", axis);
    }

    FTCL_ECO_CONTEXT& m_context = FTCL_ECO_CONTEXT::get();
    CDB_ATOM_NODE* m_node;
    FMAIN_XACTO_REGION m_regions;
    FTCL_ECO_SEARCH_PARAMS m_params;
    /// The state with the node at `m_best`.
    CHECKPOINT_ID m_checkpoint;
    XY m_best{-1, -1};
    int m_best_slack = FTCL_ECO_ILLEGAL_SLACK;
    /// Of every location that has been evaluated.
    std::map<XY, int> m_weights;
    int m_slack_checks = 0;
    int m_illegal_checks = 0;
};

/// The part of the die that the node's constraints leave it.
std::vector<BBOX> ftcl_eco_get_node_placement_regions(const CDB_ATOM_NODE* node)
{
    const PLACE_CONSTRAINTS& constraints = CDB_CHIP_DB_ENTRY::get()->get_constraints();
    const FMAIN_LOCATION_CONSTRAINT& constraint = constraints.get(node->get_id());
    std::vector<BBOX> regions{ftcl_eco_get_device().get_bounds()};
    if (constraint.region)
        regions = constraints.get_regions()[*constraint.region].boxes;
    for (const auto& [source, locked] : constraint.locked)
        for (BBOX& region : regions)
            region = region.intersection(locked.box);
    return regions;
}

/// The centre of the placed neighbours, without the registers of other clocks. None when there is no such neighbour.
std::optional<XY> ftcl_eco_get_weighted_start(const CDB_ATOM_NODE* node)
{
    const CDB_ATOM_NODE* clock_node = node->get_source_of(INPUT_PORT::CLK)->get_my_node();
    float sum_x = 0;
    float sum_y = 0;
    float total = 0;
    const auto add = [&](const CDB_ATOM_NODE* neighbour, float weight) {
        const CDB_ATOM_OTERM* clock = neighbour->is_ff() ? neighbour->get_source_of(INPUT_PORT::CLK) : nullptr;
        const std::optional<XY> tile = ftcl_eco_get_node_xy(neighbour);
        if (!tile || (clock && clock->get_my_node() != clock_node))
            return;
        sum_x += static_cast<float>(tile->x) * weight;
        sum_y += static_cast<float>(tile->y) * weight;
        total += weight;
    };
    for (const CDB_ATOM_OTERM* oterm : node->oterms())
        for (const CDB_ATOM_ITERM* fanout : oterm->fanout())
            add(fanout->get_my_node(), 1);
    for (const CDB_ATOM_ITERM* iterm : node->iterms())
        if (const CDB_ATOM_OTERM* source = iterm->is_global() ? nullptr : VCM_UTIL::get_route_source(iterm))
            add(source->get_my_node(), source == iterm->get_source() ? 1 : PIPELINED_FANIN_WEIGHT);
    if (total == 0)
        return std::nullopt;
    return XY{static_cast<int>(sum_x / total), static_cast<int>(sum_y / total)};
}

std::optional<XY> choose_start(const CDB_ATOM_NODE* node, const std::string& text)
{
    if (text == "original" && node->is_placed())
        return ftcl_eco_get_node_xy(node);
    if (const BBOX box = ftcl_eco_parse_region(ftcl_eco_parse_xy(text)); box.is_valid())
        return XY{box.x_min, box.y_min};
    return ftcl_eco_get_weighted_start(node);
}

bool place_ff(CDB_ATOM_NODE* node, std::optional<XY> start, FTCL_ECO_SEARCH_PARAMS params)
{
    FTCL_ECO_CONTEXT& context = FTCL_ECO_CONTEXT::get();
    const CHECKPOINT_ID entry = context.get_checkpoint_id();
    if (l_eco_state.run_sta != VCM_IMPLEMENT_STA_MODE::INCR_ONLY)
        context.legalize();
    const int entry_slack = ftcl_eco_get_node_slack(node);
    if (node->is_placed())
        context.vcm.set_implement_sta_option(VCM_IMPLEMENT_STA_MODE::INCR_ONLY);
    if (ftcl_eco_debug_place_node())
        ftcl_debug_print("place_ff: Node has original location %s with slack %dps",
                         ftcl_eco_get_node_location_name(node), entry_slack);

    COORDINATE_SEARCH search(node, ftcl_eco_get_node_placement_regions(node), params);
    const int best_slack = start ? search.search_coords(*start) : FTCL_ECO_ILLEGAL_SLACK;
    context.vcm.set_implement_sta_option(l_eco_state.run_sta);

    const std::string name = node->get_instance_name()->get_short_hpath();
    if (best_slack > entry_slack) {
        ftcl_debug_print("Successfully placed node at %s: %d %s", ftcl_eco_get_node_location_name(node), node->get_id(),
                         name);
        return true;
    }
    context.restore_checkpoint(entry);
    if (best_slack == FTCL_ECO_ILLEGAL_SLACK) {
        ftcl_eco_post_no_legal_location(node);
        return false;
    }
    ftcl_eco_post_message("info", "The node remains at %s because no location better than the original is found: %s",
                          ftcl_eco_get_node_location_name(node), name);
    return true;
}

bool ftcl_eco_vcm_place_ff(ATCL_ARGS& args)
{
    const std::string& name = ftcl_eco_arg(args, 1);
    const bool force = ftcl_eco_flag_arg(args, 2);
    ftcl_debug_print("place_ff(%s), force(%s), checks(%s), start(%s), threshold(%s)", name, force ? "true" : "false",
                     ftcl_eco_arg(args, 3), ftcl_eco_arg(args, 4), ftcl_eco_arg(args, 5));

    CDB_ATOM_NODE* node = ftcl_eco_require_node(name);
    if (!node)
        return false;
    if (!node->is_ff() || CUT_ATOM_UTIL::is_hipi_marked_reg(node))
        return ftcl_eco_refuse_node_kind(name);
    if (!ftcl_eco_require_movable(node, name))
        return false;
    const std::optional<int> checks = ftcl_eco_read_count(ftcl_eco_arg(args, 3), "number of checks", INT_MAX);
    const std::optional<int> threshold = ftcl_eco_read_count(ftcl_eco_arg(args, 5), "threshold", DEFAULT_THRESHOLD);
    if (!checks || !threshold)
        return false;
    if (force)
        ftcl_eco_force_placement(node, name);
    // The search is always timing-driven, so no option can be left out.
    return ftcl_eco_check_timing_available(ftcl_eco_others_are_placed(node), "place_ff", "") &&
           place_ff(node, choose_start(node, ftcl_eco_arg(args, 4)), {*checks, *threshold});
}

const FTCL_ECO_SUBCOMMANDS l_subcommands{{"place_ff", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_place_ff}};

} // namespace
