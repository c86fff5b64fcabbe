#include "fitter/fdrgn/netlist/fdrgn_clkgate_fanout_rewirer.h"

#include "fitter/fdrgn/debug_print.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/engines/editor/lchip_spine_taps.h"
#include "platform/fitter/cut_atom_dumper.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_device.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/packing/io_clock_budget.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/project/assignments.h"

#include <algorithm>
#include <unordered_set>

namespace {

using STEP = const CDB_ATOM_NODE* (*)(const CDB_ATOM_NODE*);

const CDB_ATOM_NODE* first_reader_of(const CDB_ATOM_NODE* reg)
{
    const CDB_ATOM_OTERM* output = reg->get_output_term_by_type(OUTPUT_PORT::Q);
    const CDB_ATOM_ITERM* sink = output ? output->get_first_fanout() : nullptr;
    return sink ? sink->get_my_node() : nullptr;
}

const CDB_ATOM_NODE* driver_of(const CDB_ATOM_NODE* reg)
{
    const CDB_ATOM_OTERM* source = reg->get_source_of(INPUT_PORT::D);
    return source ? source->get_my_node() : nullptr;
}

/// The first atom that way which is no fabric register; null when the way ends or comes round before that.
const CDB_ATOM_NODE* skip_fabric_registers(const CDB_ATOM_NODE* atom, STEP step)
{
    std::unordered_set<const CDB_ATOM_NODE*> visited;
    for (; atom && CUT_ATOM_UTIL::is_hipi_marked_reg(atom); atom = step(atom))
        if (!visited.insert(atom).second)
            return nullptr;
    return atom;
}

size_t id_of(const CDB_ATOM_NODE* atom)
{
    return index_of(atom->get_id());
}

std::string describe(const BBOX& box)
{
    return stl_sprintf("(%d, %d)-(%d, %d)", box.x_min, box.y_min, box.x_max, box.y_max);
}

} // namespace

class FDRGN_CLKGATE_FANOUT_REWIRER_IMPL {
public:
    explicit FDRGN_CLKGATE_FANOUT_REWIRER_IMPL(FITCC_ENV* env)
        : m_env(env), m_device(env->get_device()->get_dev_device())
    {
    }

    bool work();

    std::map<ATOM_ID, XY> locations;

private:
    struct GATE {
        CDB_ATOM_NODE* atom;
        BBOX sector;
    };
    struct GROUP {
        std::vector<GATE> gates;
        std::optional<GATE> lead;
    };

    std::map<int, GROUP> extract_groups() const;
    BBOX sector_of(const CDB_ATOM_NODE* gate) const;
    static void show(const std::map<int, GROUP>& groups);
    void dump_netlist(const char* path) const;

    bool rewire_fanouts(const GATE& gate, const GROUP& group);
    void move(CDB_ATOM_ITERM* sink, XY tile, const GATE& from, const GROUP& group) const;
    std::optional<XY> locate(const CDB_ATOM_NODE* atom);
    std::optional<XY> assigned_clock_tile_of(const CDB_ATOM_NODE* reg) const;

    FITCC_ENV* m_env;
    const DEV_DEVICE& m_device;
    bool m_is_verbose = cfg_is_on("fdrgn_clkgate_fanout_rewirer_debug_verbose");
};

bool FDRGN_CLKGATE_FANOUT_REWIRER_IMPL::work()
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Sector Level Clock Gating Fanout Rewiring", "VPR - Other");
    const std::map<int, GROUP> groups = extract_groups();
    if (m_is_verbose)
        show(groups);

    dump_netlist("atom_netlist.before_kr_clkgate_fanout_rewiring");
    bool moved = false;
    for (const auto& [number, group] : groups) {
        if (group.lead)
            moved |= rewire_fanouts(*group.lead, group);
        for (const GATE& gate : group.gates)
            moved |= rewire_fanouts(gate, group);
    }
    if (moved)
        lchip_rewire_spine_tap_to_sector_level_clk_gate(m_env->get_chip_db_entry());
    dump_netlist("atom_netlist.after_kr_clkgate_fanout_rewiring");
    return moved;
}

auto FDRGN_CLKGATE_FANOUT_REWIRER_IMPL::extract_groups() const -> std::map<int, GROUP>
{
    constexpr int DECIMAL = 10;
    std::map<int, GROUP> groups;
    for (CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->modifiable_nodes()) {
        if (!atom->is(ATOM_TYPE::CLOCK_GATE))
            continue;
        const std::string number(atom->get_metadata(SECTOR_GATE_GROUP_KEY));
        if (number.empty())
            continue;
        GROUP& group = groups[static_cast<int>(std::strtol(number.c_str(), nullptr, DECIMAL))];
        // A sink handed to a gate of another clock or enable would be clocked otherwise, whatever the mark says.
        if (!group.gates.empty() && !fmain_gate_alike(group.gates.front().atom, atom)) {
            fdrgn_debug_print("Not grouping clock gate %d, which gates another clock than gate %d", id_of(atom),
                              id_of(group.gates.front().atom));
            continue;
        }
        group.gates.push_back({atom, sector_of(atom)});
        if (atom->get_metadata(SECTOR_GATE_ROLE_KEY) == SECTOR_GATE_ORIGINAL)
            group.lead = group.gates.back();
    }
    return groups;
}

BBOX FDRGN_CLKGATE_FANOUT_REWIRER_IMPL::sector_of(const CDB_ATOM_NODE* gate) const
{
    MSG_ASSERT_TEXT(gate->is_placed(), "location_gid != DEV_ILLEGAL_GLOBAL_ID");
    const DYGR_PLACE_BLOCK* place_block = m_device.get_place_info().get_block(gate->get_location_index());
    MSG_ASSERT(place_block);
    BBOX sector;
    for (const BBOX& region : m_device.get_clock_regions())
        if (region.contains(place_block->get_xy()))
            sector = region;
    return sector;
}

void FDRGN_CLKGATE_FANOUT_REWIRER_IMPL::show(const std::map<int, GROUP>& groups)
{
    fdrgn_debug_print("KORRIN clkgate fanout rewirer: Extract_clkgate_group_info...");
    for (const auto& [number, group] : groups) {
        if (group.lead)
            fdrgn_debug_print(" group %d with original gate id %d with bbox %s", number, id_of(group.lead->atom),
                              describe(group.lead->sector));
        for (const GATE& gate : group.gates)
            fdrgn_debug_print("    %d with bbox %s", id_of(gate.atom), describe(gate.sector));
    }
}

void FDRGN_CLKGATE_FANOUT_REWIRER_IMPL::dump_netlist(const char* path) const
{
    if (m_is_verbose)
        CUT_ATOM_DUMPER(*m_env->get_chip_db_entry()).dump_current_atom_netlist(path);
}

// The sinks in another partition share one port, so they stay with the gate that drives it.
bool FDRGN_CLKGATE_FANOUT_REWIRER_IMPL::rewire_fanouts(const GATE& gate, const GROUP& group)
{
    const CDB_ATOM_OTERM* output = gate.atom->get_output_term_by_type(OUTPUT_PORT::CLOCK_GATE_OUT);
    if (!output)
        return false;
    bool moved = false;
    for (CDB_ATOM_ITERM* sink : output->fanout(CDB_TRAVERSE::LOCAL)) {
        const CDB_ATOM_NODE* atom = sink->get_my_node();
        if (!CUT_ATOM_UTIL::can_be_in_core(atom) || fsac_is_io_register(atom))
            continue;
        const std::optional<XY> tile = locate(atom);
        if (!tile) {
            fdrgn_debug_print("Not rewiring HiPI atom %d", id_of(atom));
        } else if (!gate.sector.contains(*tile)) {
            move(sink, *tile, gate, group);
            moved = true;
        } else if (m_is_verbose) {
            fdrgn_debug_print("fanout %d placed in (%d, %d) is already in the correct spot", id_of(atom), tile->x,
                              tile->y);
        }
    }
    return moved;
}

// The sink keeps its inversion and its global mark, and loses the branch that led to it from the old gate.
void FDRGN_CLKGATE_FANOUT_REWIRER_IMPL::move(CDB_ATOM_ITERM* sink, XY tile, const GATE& from, const GROUP& group) const
{
    const auto to = std::ranges::find_if(group.gates, [tile](const GATE& gate) { return gate.sector.contains(tile); });
    const bool rewired = to != group.gates.end();
    if (!rewired)
        fdrgn_debug_print("fanout %d (%d, %d) is outside of all clkgate fanout bbox", id_of(sink->get_my_node()),
                          tile.x, tile.y);
    MSG_ASSERT(rewired);

    m_env->get_design()->insert_fanout(to->atom->create_output_term(OUTPUT_PORT::CLOCK_GATE_OUT), sink);
    if (m_is_verbose)
        fdrgn_debug_print(" rewire atom %d from gate %d to gate %d", id_of(sink->get_my_node()), id_of(from.atom),
                          id_of(to->atom));
}

// A fabric register has no site yet. It will lie where it is assigned, or else near one end of its connection.
std::optional<XY> FDRGN_CLKGATE_FANOUT_REWIRER_IMPL::locate(const CDB_ATOM_NODE* atom)
{
    if (!CUT_ATOM_UTIL::is_hipi_marked_reg(atom))
        return locations[atom->get_id()];
    if (const std::optional<XY> tile = assigned_clock_tile_of(atom))
        return tile;
    for (const STEP step : {first_reader_of, driver_of}) {
        const CDB_ATOM_NODE* proxy = skip_fabric_registers(atom, step);
        if (const auto found = proxy ? locations.find(proxy->get_id()) : locations.end(); found != locations.end())
            return found->second;
    }
    return std::nullopt;
}

std::optional<XY> FDRGN_CLKGATE_FANOUT_REWIRER_IMPL::assigned_clock_tile_of(const CDB_ATOM_NODE* reg) const
{
    const HDB_OPTION* option =
        HDB_OPTION::get_option(PROJECT_OPTION::FABRIC_REGISTER_LOCATION, reg->get_instance_name());
    const std::optional<DEV_LOCATION> location =
        option ? DEV_LOCATION::parse(option->get_string_value()) : std::nullopt;
    const GID site = location ? m_device.get_gid(*location) : GID::NONE;
    // A pulse mux lies in the tile of the taps that feed it.
    return m_device.get_xy(m_device.is_hipi_gid(site) ? m_device.get_route_info().get_hipi_pulse_mux(site) : site);
}

FDRGN_CLKGATE_FANOUT_REWIRER::FDRGN_CLKGATE_FANOUT_REWIRER(FITCC_ENV* env)
    : m_impl(std::make_unique<FDRGN_CLKGATE_FANOUT_REWIRER_IMPL>(env))
{
}

FDRGN_CLKGATE_FANOUT_REWIRER::~FDRGN_CLKGATE_FANOUT_REWIRER() = default;

bool FDRGN_CLKGATE_FANOUT_REWIRER::work()
{
    return m_impl->work();
}

void FDRGN_CLKGATE_FANOUT_REWIRER::set_atom_location(ATOM_ID atom, int x, int y)
{
    m_impl->locations[atom] = {x, y};
}

void FDRGN_CLKGATE_FANOUT_REWIRER::free_all_atom_locations()
{
    m_impl->locations.clear();
}
