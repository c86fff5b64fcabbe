#include "fitter/ftcl/taps/ftcl_eco_scopelink_pipeline.h"

#include "fitter/ftcl/edits/ftcl_eco_connect.h"
#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "platform/core/settings.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/placement/place_db.h"

#include <algorithm>
#include <random>
#include <set>

namespace {

std::optional<XY> xy_of(const CDB_ATOM_NODE* node)
{
    return node ? PLACE_DB::get()->get_base_xy_from_atom(node) : std::nullopt;
}

/// A port stands nowhere; the cell behind it does.
const CDB_ATOM_NODE* find_source_cell(const std::string& source_name)
{
    CDB_ATOM_OTERM* source = ftcl_eco_get_oterm_by_name(source_name);
    if (source && source->get_my_node()->is_output_port())
        source = source->get_my_node()->get_source_of(INPUT_PORT::D);
    else if (source && source->get_my_node()->is_port())
        source = ftcl_eco_get_port_oterm(source);
    return source ? source->get_my_node() : nullptr;
}

/// The conversion asks for none of this, and one register that the fabric cannot hold would cost the whole tap.
bool fabric_can_hold(const CDB_ATOM_NODE* node)
{
    const CDB_ATOM_ITERM* clock = node->get_input_term_by_type(INPUT_PORT::CLK);
    return PLACE_DB::get()->get_device().has_fabric_registers() && CUT_HIPI_UTIL::is_ff_atom_a_simple_ff(node) &&
           clock && clock->is_global();
}

bool ftcl_eco_slk_check_lab_legal(const CDB_ATOM_NODE* node)
{
    const XY tile = *xy_of(node);
    ftcl_debug_print("Checking LAB_X%dY%d", tile.x, tile.y);
    const VCM_IMPLEMENT_STATUS status =
        FTCL_ECO_CONTEXT::get().vcm.check_placement_legality(node->get_location_index());
    ftcl_debug_print("CHECK: LAB_X%dY%d = %d", tile.x, tile.y, enum_number(status));
    return status == VCM_IMPLEMENT_STATUS::OK;
}

/// The placement of one tap's registers.
class PIPELINE_PLACER {
public:
    PIPELINE_PLACER(const std::vector<CDB_ATOM_NODE*>& registers, XY source, XY destination)
        : m_registers(registers), m_source(source), m_destination(destination), m_used{source, destination}
    {
        for (const CDB_ATOM_NODE* node : registers)
            m_old_sites.push_back(node->get_location_index());
    }

    bool run(Tcl_Interp* interp)
    {
        for (CDB_ATOM_NODE* node : m_registers)
            FTCL_ECO_CONTEXT::get().set_location(node, GID::NONE);
        if (cfg_is_on("ftcl_slk_use_hipi", true))
            convert_to_fabric_registers(interp);
        m_fabric_count = static_cast<int>(std::ranges::count_if(m_registers, CUT_ATOM_UTIL::is_hipi_marked_reg));

        XY previous = m_source;
        for (CDB_ATOM_NODE* node : m_registers) {
            if (!CUT_ATOM_UTIL::is_hipi_marked_reg(node) && !place_pipeline_ff_in_box(node, previous))
                return false;
            previous = xy_of(node).value_or(previous);
        }
        for (size_t index = 0; index < m_registers.size(); ++index)
            trace_move(m_registers[index], m_old_sites[index]);
        return true;
    }

private:
    void convert_to_fabric_registers(Tcl_Interp* interp) const
    {
        const bool converts_first = cfg_is_on("ftcl_slk_use_hipi0", true);
        for (const CDB_ATOM_NODE* node : m_registers) {
            if ((converts_first || node != m_registers.front()) && fabric_can_hold(node))
                ftcl_eco_eval_int(interp, {"eco", "move_to_hipi", node->get_string_hpath(), "convert"});
        }
    }

    bool place_pipeline_ff_in_box(CDB_ATOM_NODE* node, XY from)
    {
        const int count = static_cast<int>(m_registers.size());
        for (int attempt = 1; attempt <= count; ++attempt) {
            const auto [x_min, x_max] =
                ftcl_eco_slk_box_axis_window(from.x, m_destination.x, count, m_fabric_count, attempt);
            const auto [y_min, y_max] =
                ftcl_eco_slk_box_axis_window(from.y, m_destination.y, count, m_fabric_count, attempt);
            const bool ok = ftcl_eco_slk_try_locations_in_box(node, {x_min, y_min, x_max, y_max});
            ftcl_debug_print("place_pipeline_ff_in_box ok=%d box=(%d,%d)-(%d,%d) sloc=(%d,%d) dloc=(%d,%d) nt=%u np=%u "
                             "nh=%u id=%d name=%s",
                             ok, x_min, y_min, x_max, y_max, from.x, from.y, m_destination.x, m_destination.y, attempt,
                             count, m_fabric_count, node->get_id(), node->get_string_hpath());
            if (ok)
                return true;
        }
        return false;
    }

    bool ftcl_eco_slk_try_locations_in_box(CDB_ATOM_NODE* node, BBOX box)
    {
        box = box.intersection(PLACE_DB::get()->get_device().get_bounds());
        std::vector<XY> candidates;
        for (int x = box.x_min; x <= box.x_max; ++x) {
            for (int y = box.y_min; y <= box.y_max; ++y) {
                if (!m_used.contains({x, y}))
                    candidates.push_back({x, y});
            }
        }
        std::shuffle(candidates.begin(), candidates.end(), std::mt19937(1));
        return std::any_of(candidates.rbegin(), candidates.rend(), [&](XY tile) { return try_tile(node, tile); });
    }

    bool try_tile(CDB_ATOM_NODE* node, XY tile)
    {
        m_used.insert(tile);
        VCM& vcm = FTCL_ECO_CONTEXT::get().vcm;
        const VCM_FIND_LOC_RESULT found = vcm.find_location_at_xy(node, tile);
        if (!found.is_success() || !vcm.set_location(node, found.gid))
            return false;
        if (ftcl_eco_slk_check_lab_legal(node))
            return true;
        vcm.set_location(node, GID::NONE);
        return false;
    }

    void trace_move(const CDB_ATOM_NODE* node, GID old_site) const
    {
        const std::optional<XY> from = PLACE_DB::get()->get_xy_from_gid(old_site);
        if (CUT_ATOM_UTIL::is_hipi_marked_reg(node)) {
            ftcl_debug_print("Moved pipeline FF to HIPI id=%d name=%s", node->get_id(), node->get_string_hpath());
        } else if (from) {
            const XY to = *xy_of(node);
            ftcl_debug_print("Moved pipeline FF %d units from GID:%u to GID:%u (%d,%d) to (%d,%d) between (%d,%d) -> "
                             "(%d,%d) id=%d name=%s",
                             manhattan_distance(*from, to), old_site, node->get_location_index(), from->x, from->y,
                             to.x, to.y, m_source.x, m_source.y, m_destination.x, m_destination.y, node->get_id(),
                             node->get_string_hpath());
        }
    }

    const std::vector<CDB_ATOM_NODE*>& m_registers;
    const XY m_source;
    const XY m_destination;
    /// The two ends and every tile that was tried, so that no two registers share one.
    std::set<XY> m_used;
    std::vector<GID> m_old_sites;
    int m_fabric_count = 0;
};

} // namespace

std::pair<int, int> ftcl_eco_slk_box_axis_window(int source, int destination, int registers, int fabric_registers,
                                                 int attempt)
{
    constexpr int MIN_HALF_WIDTH = 2;
    constexpr int MIN_REACH = 3;
    const int distance = std::abs(source - destination);
    if (fabric_registers != 0) {
        const int half_width = attempt * std::max(distance, MIN_HALF_WIDTH);
        return {source - half_width, source + half_width};
    }
    if (distance == 0)
        return {source - MIN_HALF_WIDTH, source + MIN_HALF_WIDTH};
    const int reach = std::max(distance * attempt / registers, MIN_REACH);
    return source < destination ? std::pair(source, source + reach) : std::pair(source - reach, source);
}

size_t ftcl_eco_slk_place_pipeline_ffs(Tcl_Interp* interp, const std::string& source_name,
                                       const std::vector<CDB_ATOM_NODE*>& registers)
{
    const CDB_ATOM_NODE* source = find_source_cell(source_name);
    const std::optional<XY> from = xy_of(source);
    if (!from) {
        ftcl_debug_print("Leaving pipeline FF placement unchanged - cannot find source (target=%s)", source_name);
        return 0;
    }
    const CDB_ATOM_ITERM* reader = registers.back()->get_single_oterm()->get_first_fanout();
    const CDB_ATOM_NODE* destination = reader ? reader->get_my_node() : nullptr;
    const std::optional<XY> to = xy_of(destination);
    if (!to) {
        ftcl_debug_print("Leaving pipeline FF placement unchanged - cannot find destination");
        return 0;
    }
    if (!std::ranges::all_of(registers, &CDB_ATOM_NODE::is_modifiable))
        return 0;
    ftcl_debug_print("Placing %u pipeline FFs from (%d,%d) to (%d,%d) - %s -> %s", registers.size(), from->x, from->y,
                     to->x, to->y, source->get_string_hpath(), destination->get_string_hpath());

    FTCL_ECO_ROLLBACK rollback;
    if (!PIPELINE_PLACER(registers, *from, *to).run(interp))
        return 0;
    rollback.dismiss();
    return registers.size();
}
