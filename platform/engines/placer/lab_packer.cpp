#include "platform/engines/placer/lab_packer.h"

#include "platform/core/user_error.h"
#include "platform/engines/placer/lab_filler.h"
#include "platform/engines/placer/place_connections.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/chains.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr LAB_LIMITS ROOMY_LIMITS{LAB_ALES - 1, LAB_MAX_INPUT_SIGNALS - 6};
/// A larger net reaches many LABs however they are packed.
constexpr size_t LARGEST_ATTRACTING_NET = 48;
/// What a wholly critical connection draws with, against 1 for a net of two pins.
constexpr float TIMING_ATTRACTION = 1.2f;
/// What any shared net draws with, for the line that it saves.
constexpr float SHARING_ATTRACTION = 0.25f;
/// A LAB is closed after so many cells have broken its rules.
constexpr int PATIENCE = 8;
constexpr int TIGHT_PATIENCE = 48;
/// How many of the waiting cells are offered to a LAB that has run out of related ones.
constexpr int STRANGERS_OFFERED = 64;

/// Only a cell that feeds its own chain input does this.
[[noreturn]] void fail_alone(const CDB_ATOM_NODE* cell)
{
    throw USER_ERROR("{} is not legal even in an empty LAB", cell->get_string_hpath());
}

class LAB_PACKER {
public:
    LAB_PACKER(const PLACE_CONNECTIONS& connections, const PACKING_REQUEST& request, PACKING_DENSITY density)
        : m_connections(connections),
          m_request(request),
          m_density(density),
          m_limits(density == PACKING_DENSITY::ROOMY ? ROOMY_LIMITS : LAB_LIMITS{})
    {
    }

    std::vector<PLACE_GROUP> pack();

private:
    struct UNIT {
        LAB_BUNDLE bundle;
        std::vector<int> cells;
        float criticality = 0;
        float attraction = 0;
        int net_count = 0;
        bool is_packed = false;
        int offered_to = -1; ///< The last LAB that did not take it.
    };

    void make_units();
    void add_register(CDB_ATOM_NODE* reg);
    UNIT& add_to_unit(int unit, CDB_ATOM_NODE* atom);
    void rank_units();
    int unit_of_cell(int cell) const;
    int unit_of(const CDB_ATOM_NODE* atom) const { return unit_of_cell(m_connections.cell_of(atom)); }

    void pack_chain(const std::vector<CDB_ATOM_NODE*>& chain);
    void fill(LAB_FILLER& lab);
    bool offer(LAB_FILLER& lab, int unit);
    void note_packed(int unit);
    void attract_along(int net, int cell);
    void attract(int cell, float strength);
    int take_most_attracted();
    bool offer_stranger(LAB_FILLER& lab);
    void add_group(const LAB_FILLER& lab);

    const PLACE_CONNECTIONS& m_connections;
    const PACKING_REQUEST& m_request;
    const PACKING_DENSITY m_density;
    const LAB_LIMITS m_limits;

    std::vector<UNIT> m_units;
    std::vector<int> m_unit_by_cell;
    /// In the order in which they open LABs. Those before `m_first_waiting` are packed.
    std::vector<int> m_seeds;
    size_t m_first_waiting = 0;
    std::vector<PLACE_GROUP> m_groups;

    // The LAB that is being filled.
    int m_lab_number = 0;
    int m_refusals = 0;
    bool m_takes_lutram = false;
    std::vector<int> m_candidates;
    std::vector<int> m_last_lab_on_net;
};

std::vector<PLACE_GROUP> LAB_PACKER::pack()
{
    make_units();
    rank_units();
    m_last_lab_on_net.assign(m_connections.get_net_count(), -1);

    // Every chain has its places before anything else is drawn in.
    const std::vector<std::vector<CDB_ATOM_NODE*>> chains = place_find_chains(m_request.cells);
    for (const std::vector<CDB_ATOM_NODE*>& chain : chains)
        for (const CDB_ATOM_NODE* cell : chain)
            m_units[unit_of(cell)].is_packed = true;
    for (const std::vector<CDB_ATOM_NODE*>& chain : chains)
        pack_chain(chain);

    for (const int seed : m_seeds) {
        if (m_units[seed].is_packed)
            continue;
        LAB_FILLER lab(m_limits);
        if (lab.add(m_units[seed].bundle) != LAB_FILLER::OUTCOME::ADDED)
            fail_alone(m_connections.cells()[m_units[seed].cells.front()]);
        note_packed(seed);
        fill(lab);
        add_group(lab);
    }
    return std::move(m_groups);
}

void LAB_PACKER::make_units()
{
    m_unit_by_cell.assign(m_connections.cells().size(), -1);
    m_units.reserve(m_request.cells.size());
    for (CDB_ATOM_NODE* atom : m_request.cells) {
        if (atom->is_ff())
            continue;
        LAB_BUNDLE& bundle = add_to_unit(-1, atom).bundle;
        bundle.lut = atom;
        bundle.signals = LUT_SIGNALS(atom);
    }
    for (CDB_ATOM_NODE* atom : m_request.cells)
        if (atom->is_ff())
            add_register(atom);
}

void LAB_PACKER::add_register(CDB_ATOM_NODE* reg)
{
    const REGISTER_CONTROLS controls = REGISTER_CONTROLS::of(reg);
    const CDB_ATOM_ITERM* data = reg->get_input_term_by_type(INPUT_PORT::D);
    const CDB_ATOM_OTERM* source = data ? data->get_source() : nullptr;
    int unit = source && lab_stands_on_lut_place(source->get_my_node()) ? unit_of(source->get_my_node()) : -1;
    if (unit >= 0) {
        const LAB_BUNDLE& host = m_units[unit].bundle;
        const bool has_room = host.register_count == 0 || (host.register_count == 1 && host.controls == controls);
        if (!has_room || !lab_links_internally(source, lab_lut_place(0), data, lab_lut_place(0) + 1))
            unit = -1;
    }
    LAB_BUNDLE& bundle = add_to_unit(unit, reg).bundle;
    bundle.registers[bundle.register_count++] = reg;
    bundle.controls = controls;
}

/// A negative `unit` starts a new one.
LAB_PACKER::UNIT& LAB_PACKER::add_to_unit(int unit, CDB_ATOM_NODE* atom)
{
    if (unit < 0) {
        unit = static_cast<int>(m_units.size());
        m_units.emplace_back();
    }
    const int cell = m_connections.cell_of(atom);
    m_unit_by_cell[cell] = unit;
    m_units[unit].cells.push_back(cell);
    m_units[unit].net_count += static_cast<int>(m_connections.nets_of(cell).size());
    return m_units[unit];
}

/// LUTRAMs first, as only some LABs take them. Then the critical cells, while their neighbours are still to be had.
void LAB_PACKER::rank_units()
{
    for (int n = 0; n < m_connections.size(); ++n)
        if (const int unit = unit_of_cell(m_connections[n].sink_cell); unit >= 0)
            m_units[unit].criticality = std::max(m_units[unit].criticality, m_connections[n].criticality);

    const auto rank = [this](int unit) {
        const LAB_BUNDLE& bundle = m_units[unit].bundle;
        return std::tuple(bundle.lut && bundle.lut->is_lutram(), m_units[unit].criticality, bundle.signals.size());
    };
    m_seeds.resize(m_units.size());
    std::iota(m_seeds.begin(), m_seeds.end(), 0);
    std::stable_sort(m_seeds.begin(), m_seeds.end(), [&](int a, int b) { return rank(a) > rank(b); });
}

int LAB_PACKER::unit_of_cell(int cell) const
{
    return cell < 0 ? -1 : m_unit_by_cell[cell];
}

void LAB_PACKER::pack_chain(const std::vector<CDB_ATOM_NODE*>& chain)
{
    const size_t first_group = m_groups.size();
    for (size_t next = 0; next < chain.size();) {
        LAB_FILLER lab(m_limits);
        while (next < chain.size() && lab.add_to_chain(m_units[unit_of(chain[next])].bundle))
            note_packed(unit_of(chain[next++]));
        if (lab.atoms().empty())
            fail_alone(chain[next]);
        fill(lab);
        add_group(lab);
    }
    place_link_chain(std::span(m_groups).subspan(first_group));
}

void LAB_PACKER::fill(LAB_FILLER& lab)
{
    const bool is_tight = m_density == PACKING_DENSITY::TIGHT;
    m_takes_lutram = lab.atoms().front().atom->is_lutram();
    m_refusals = 0;
    while (m_refusals < (is_tight ? TIGHT_PATIENCE : PATIENCE)) {
        if (const int unit = take_most_attracted(); unit >= 0)
            offer(lab, unit);
        else if (!(is_tight || m_takes_lutram || lab.count_used_halves() < m_limits.elements) || !offer_stranger(lab))
            break;
    }
    for (const int unit : m_candidates)
        m_units[unit].attraction = 0;
    m_candidates.clear();
    ++m_lab_number;
}

bool LAB_PACKER::offer(LAB_FILLER& lab, int unit)
{
    const LAB_BUNDLE& bundle = m_units[unit].bundle;
    m_units[unit].offered_to = m_lab_number;
    if (bundle.lut && bundle.lut->is_lutram() && !m_takes_lutram)
        return false;
    const LAB_FILLER::OUTCOME outcome = lab.add(bundle);
    m_refusals += outcome == LAB_FILLER::OUTCOME::REFUSED;
    if (outcome == LAB_FILLER::OUTCOME::ADDED)
        note_packed(unit);
    return outcome == LAB_FILLER::OUTCOME::ADDED;
}

void LAB_PACKER::note_packed(int unit)
{
    m_units[unit].is_packed = true;
    for (const int cell : m_units[unit].cells)
        for (const int net : m_connections.nets_of(cell))
            attract_along(net, cell);
}

void LAB_PACKER::attract_along(int net, int cell)
{
    const std::span<const PLACE_CONNECTION> connections = m_connections.of_net(net);
    if (connections.size() > LARGEST_ATTRACTING_NET)
        return;
    const bool is_new = std::exchange(m_last_lab_on_net[net], m_lab_number) != m_lab_number;
    const float pull = (is_new ? SHARING_ATTRACTION : 0) + 1 / static_cast<float>(connections.size());
    const int driver = connections.front().driver_cell;
    attract(driver, pull);
    for (const PLACE_CONNECTION& connection : connections) {
        const float squared = connection.criticality * connection.criticality;
        const float urgency = TIMING_ATTRACTION * squared * squared * squared * squared;
        attract(connection.sink_cell, pull + (cell == driver ? urgency : 0));
        if (connection.sink_cell == cell)
            attract(driver, urgency);
    }
}

void LAB_PACKER::attract(int cell, float strength)
{
    const int unit = unit_of_cell(cell);
    if (unit < 0 || m_units[unit].is_packed || m_units[unit].offered_to == m_lab_number)
        return;
    if (m_units[unit].attraction == 0)
        m_candidates.push_back(unit);
    m_units[unit].attraction += strength / static_cast<float>(m_units[unit].net_count + 2);
}

int LAB_PACKER::take_most_attracted()
{
    if (m_candidates.empty())
        return -1;
    const auto best = std::max_element(m_candidates.begin(), m_candidates.end(),
                                       [this](int a, int b) { return m_units[a].attraction < m_units[b].attraction; });
    const int unit = std::exchange(*best, m_candidates.back());
    m_candidates.pop_back();
    m_units[unit].attraction = 0;
    return unit;
}

bool LAB_PACKER::offer_stranger(LAB_FILLER& lab)
{
    while (m_first_waiting < m_seeds.size() && m_units[m_seeds[m_first_waiting]].is_packed)
        ++m_first_waiting;
    int offered = 0;
    for (size_t n = m_first_waiting; n < m_seeds.size() && offered < STRANGERS_OFFERED; ++n) {
        const UNIT& unit = m_units[m_seeds[n]];
        if (unit.is_packed || unit.offered_to == m_lab_number)
            continue;
        ++offered;
        if (offer(lab, m_seeds[n]))
            return true;
    }
    return false;
}

void LAB_PACKER::add_group(const LAB_FILLER& lab)
{
    PLACE_GROUP& group = m_groups.emplace_back();
    group.kind = DEVICE_ELEMENT::LAB;
    group.needs_lutram = m_takes_lutram;
    group.atoms = lab.atoms();
    group.area = m_request.area;
}

} // namespace

std::vector<PLACE_GROUP> place_pack_labs(const PLACE_CONNECTIONS& connections, const PACKING_REQUEST& request,
                                         PACKING_DENSITY density)
{
    return LAB_PACKER(connections, request, density).pack();
}
