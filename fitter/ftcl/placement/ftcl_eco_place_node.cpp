#include "fitter/ftcl/placement/ftcl_eco_place_node.h"

#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/placement/ftcl_eco_locations.h"
#include "fitter/ftcl/placement/ftcl_eco_place_candidate.h"
#include "fitter/ftcl/placement/ftcl_eco_place_checks.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cut_atom_util.h"

#include <algorithm>
#include <numeric>
#include <random>

namespace {

constexpr uint32_t SAMPLE_SEED = 0;

constexpr INPUT_PORT DEDICATED_INPUTS[] = {INPUT_PORT::CIN, INPUT_PORT::DEDICATED_IN, INPUT_PORT::I,
                                           INPUT_PORT::SHAREIN, INPUT_PORT::LM_CIN};
constexpr OUTPUT_PORT DEDICATED_OUTPUTS[] = {OUTPUT_PORT::COUT, OUTPUT_PORT::DEDICATED_OUT, OUTPUT_PORT::O,
                                             OUTPUT_PORT::SHAREOUT, OUTPUT_PORT::LM_COUT};

bool ftcl_eco_uses_dedicated_connections(const CDB_ATOM_NODE* node)
{
    const auto is_dedicated_input = [](const CDB_ATOM_ITERM* iterm) {
        return iterm->is_connected() && std::ranges::count(DEDICATED_INPUTS, iterm->get_port_type()) > 0;
    };
    const auto is_dedicated_output = [](const CDB_ATOM_OTERM* oterm) {
        return oterm->has_fanout() && std::ranges::count(DEDICATED_OUTPUTS, oterm->get_port_type()) > 0;
    };
    return std::ranges::any_of(node->iterms(), is_dedicated_input) ||
           std::ranges::any_of(node->oterms(), is_dedicated_output);
}

/// Written out, since std::uniform_int_distribution differs between standard libraries.
int draw_between(int min, int max, std::mt19937& engine)
{
    const uint32_t size = static_cast<uint32_t>(max - min) + 1;
    if (size == 1)
        return min;
    const bool divides_range = UINT32_MAX % size == size - 1;
    for (;;) {
        const auto drawn = static_cast<uint32_t>(engine());
        if (divides_range || drawn / size < UINT32_MAX / size)
            return min + static_cast<int>(drawn % size);
    }
}

XY ftcl_eco_get_random_coords(const BBOX& box, std::mt19937& engine)
{
    const int y = draw_between(box.y_min, box.y_max, engine);
    return {draw_between(box.x_min, box.x_max, engine), y};
}

/// Between two tries the design is in the state of the best candidate so far, or as it was found.
class BOX_SEARCH {
public:
    BOX_SEARCH(CDB_ATOM_NODE* node, const FTCL_ECO_BOX_SEARCH_PARAMS& params) : m_node(node), m_params(params) {}

    bool run(const BBOX& box)
    {
        if (!box.is_valid())
            return false;
        if (m_params.sample > ftcl_eco_count_locations(box))
            search_rings(box);
        else
            search_samples(box);
        return m_best.has_value();
    }

    const FTCL_ECO_PLACEMENT_FAILURE_STATS& get_stats() const { return m_stats; }

private:
    bool is_satisfied() const { return m_best && std::ranges::min(m_best->got_slacks) >= 0; }

    void search_rings(const BBOX& box)
    {
        const int last_ring = (std::max(box.x_max - box.x_min, box.y_max - box.y_min) + 1) / 2;
        for (int ring = 0; ring <= last_ring; ++ring) {
            for (const XY tile : ftcl_eco_get_ring_coords(box, ring)) {
                try_place_better(tile);
                if (is_satisfied())
                    return;
            }
        }
    }

    void search_samples(const BBOX& box)
    {
        std::mt19937 engine(SAMPLE_SEED);
        for (int drawn = 0; drawn < m_params.sample && !is_satisfied(); ++drawn)
            try_place_better(ftcl_eco_get_random_coords(box, engine));
    }

    void try_place_better(XY tile)
    {
        GEN_PROFILE_SCOPE scope("FTCL", "try_place_better", "ECO");
        VCM& vcm = FTCL_ECO_CONTEXT::get().vcm;
        if (m_params.timing_driven && m_best)
            vcm.set_implement_sta_option(VCM_IMPLEMENT_STA_MODE::INCR_ONLY);

        CHECKPOINT_GUARD rollback(vcm);
        const VCM_FIND_LOC_RESULT result = ftcl_eco_move_to_xy(m_node, tile, m_params.check_routing);
        if (!result.is_success()) {
            if (ftcl_eco_debug_place_node())
                ftcl_debug_print("gid_after_move Failure: %s", ftcl_eco_vcm_status_text(result));
            ftcl_eco_count_failure(m_stats, m_node, result, tile);
            return;
        }

        FTCL_ECO_PLACEMENT_CANDIDATE candidate{ftcl_eco_get_tile_name(tile)};
        if (m_params.timing_driven)
            candidate.got_slacks = ftcl_eco_get_node_slacks(m_node);
        if (m_best && !ftcl_eco_is_better_placement(*m_best, candidate))
            return;
        ftcl_debug_print("Successfully placed node %d %s at gid %d", m_node->get_id(),
                         m_node->get_instance_name()->get_short_hpath(), result.gid);
        m_best = std::move(candidate);
        rollback.dismiss();
    }

    CDB_ATOM_NODE* m_node;
    FTCL_ECO_BOX_SEARCH_PARAMS m_params;
    FTCL_ECO_PLACEMENT_FAILURE_STATS m_stats;
    std::optional<FTCL_ECO_PLACEMENT_CANDIDATE> m_best;
};

bool place_at_site(CDB_ATOM_NODE* node, GID site, const std::string& location, bool check_routing)
{
    const VCM_FIND_LOC_RESULT result = ftcl_eco_place_at_location(node, site, check_routing);
    if (result.is_success())
        return true;
    const std::string name = node->get_instance_name()->get_short_hpath();
    if (site == GID::NONE)
        ftcl_eco_post_invalid_location(name, location);
    else
        ftcl_eco_post_msg(ftcl_msg_eco_failed_placement(name, ftcl_eco_vcm_status_text(result)));
    ftcl_eco_post_error("ECO: Unable to place \"%s\" in %s.", name, location);
    return false;
}

BBOX read_search_box(const std::string& location)
{
    if (location.empty())
        return ftcl_eco_get_whole_die_box();
    // The name of a whole block, such as LAB_X3_Y4, stands for its tile.
    if (const std::optional<DEV_LOCATION> block = DEV_LOCATION::parse(location))
        return ftcl_eco_get_device().get_gid(*block) == GID::NONE ? BBOX{} : BBOX::at(block->tile);
    return ftcl_eco_parse_region(ftcl_eco_parse_xy(location));
}

// Every place of such a box would fail as one where the node's kind cannot go, which says nothing of the real fault.
bool refuse_off_device(const CDB_ATOM_NODE* node, const BBOX& box, const std::string& location)
{
    const DYGR_PLACE_INFO& places = ftcl_eco_get_device().get_place_info();
    const BBOX device{0, 0, places.get_width() - 1, places.get_height() - 1};
    if (box.intersection(device).is_valid())
        return true;
    ftcl_eco_post_msg(ftcl_msg_eco_failed_placement(
        node->get_instance_name()->get_short_hpath(),
        stl_sprintf("location \"%s\" lying off the device, whose tiles run from X0 Y0 to X%d Y%d", location,
                    device.x_max, device.y_max)));
    return false;
}

bool ftcl_eco_vcm_place_node(ATCL_ARGS& args)
{
    const std::string& name = ftcl_eco_arg(args, 1);
    const std::string& location = ftcl_eco_arg(args, 2);
    const bool timing_driven = ftcl_eco_flag_arg(args, 3);
    const bool force = ftcl_eco_flag_arg(args, 4);
    ftcl_debug_print("place_node(%s), location(%s), timing_driven(%s), force(%s), sample(%s)", name, location,
                     timing_driven ? "true" : "false", force ? "true" : "false", ftcl_eco_arg(args, 5));

    CDB_ATOM_NODE* node = ftcl_eco_require_node(name);
    if (!node)
        return false;
    if (!ftcl_eco_is_lcell_or_supported_ff(node))
        return ftcl_eco_refuse_node_kind(name);
    if (!ftcl_eco_require_movable(node, name))
        return false;
    const std::optional<int> sample = ftcl_eco_read_count(ftcl_eco_arg(args, 5), "sample", INT_MAX);
    if (!sample)
        return false;
    if (force)
        ftcl_eco_force_placement(node, name);
    const bool others_are_placed = ftcl_eco_others_are_placed(node);
    if (timing_driven && !ftcl_eco_check_timing_available(others_are_placed, "place_node", "-timing_driven"))
        return false;

    if (const std::optional<GID> site = ftcl_eco_parse_site_name(location))
        return place_at_site(node, *site, location, others_are_placed);
    if (CUT_ATOM_UTIL::is_hipi_marked_reg(node))
        return ftcl_eco_refuse_node_kind(name);
    const BBOX box = read_search_box(location);
    if (!box.is_valid()) {
        ftcl_eco_post_invalid_location(node->get_instance_name()->get_short_hpath(), location);
        return false;
    }
    if (!refuse_off_device(node, box, location))
        return false;
    return place_in_box(node, box, {others_are_placed, timing_driven, *sample});
}

const FTCL_ECO_SUBCOMMANDS l_subcommands{{"place_node", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_place_node}};

} // namespace

bool place_in_box(CDB_ATOM_NODE* node, const BBOX& box, const FTCL_ECO_BOX_SEARCH_PARAMS& params)
{
    ftcl_debug_print("place_in_box: (%d, %d, %d, %d)", box.x_min, box.y_min, box.x_max, box.y_max);
    if (ftcl_eco_uses_dedicated_connections(node)) {
        ftcl_eco_post_error("ECO: Cannot place node that uses dedicated connections.");
        return false;
    }
    MSG_ASSERT(!params.timing_driven || params.check_routing);
    MSG_ASSERT(box.is_valid());

    const std::string name = node->get_instance_name()->get_short_hpath();
    BOX_SEARCH search(node, params);
    if (search.run(ftcl_eco_limit_search_box(box))) {
        ftcl_eco_post_msg(ftcl_msg_placed_node(name, ftcl_eco_get_node_location_name(node)));
        return true;
    }
    ftcl_eco_post_no_legal_location(node);
    ftcl_eco_post_msg(search.get_stats().post_message(name, ftcl_eco_region_to_string(box, true)));
    return false;
}

std::vector<XY> ftcl_eco_get_ring_coords(const BBOX& box, int ring)
{
    // Worked out around the centre, where no sum can overflow.
    const XY centre{std::midpoint(box.x_min, box.x_max), std::midpoint(box.y_min, box.y_max)};
    if (ring == 0)
        return {centre};
    const BBOX reach{box.x_min - centre.x, box.y_min - centre.y, box.x_max - centre.x, box.y_max - centre.y};

    std::vector<XY> tiles;
    const auto add = [&](int dx, int dy) {
        if (reach.contains({dx, dy}))
            tiles.push_back({centre.x + dx, centre.y + dy});
    };
    // The centre is rounded down, so a ring that is past the upper bound is past the lower one too.
    for (int dx = std::max(-ring, reach.x_min); ring <= reach.y_max && dx <= std::min(ring, reach.x_max); ++dx) {
        add(dx, -ring);
        add(dx, ring);
    }
    for (int dy = std::max(1 - ring, reach.y_min); ring <= reach.x_max && dy <= std::min(ring - 1, reach.y_max); ++dy) {
        add(-ring, dy);
        add(ring, dy);
    }
    return tiles;
}
