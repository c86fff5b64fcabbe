#include "platform/engines/placer/lab_packer.h"

#include "platform/core/user_error.h"
#include "platform/engines/placer/lab_filler.h"
#include "platform/engines/placer/place_connections.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/chains.h"

#include <algorithm>
#include <map>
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
        int control_set = NO_CONTROLS;
        int chain = -1;
        bool is_packed = false;
        int offered_to = -1; ///< The last LAB that did not take it.
    };
    /// Units in the order of their rank. Those before `first_waiting` are packed.
    struct QUEUE {
        std::vector<int> units;
        size_t first_waiting = 0;
    };
    /// The units whose registers have one combination of clock, enable and clears.
    struct CONTROL_SET {
        QUEUE queue;
        int refused_by = -1; ///< The last LAB that had no room for these signals.
    };
    static constexpr int NO_CONTROLS = 0;

    void make_units();
    void add_register(CDB_ATOM_NODE* reg);
    bool takes_register(int unit, int control_set);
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
    bool offer_from(LAB_FILLER& lab, QUEUE& queue);
    void add_group(const LAB_FILLER& lab);

    const PLACE_CONNECTIONS& m_connections;
    const PACKING_REQUEST& m_request;
    const PACKING_DENSITY m_density;
    const LAB_LIMITS m_limits;

    std::vector<UNIT> m_units;
    std::vector<int> m_unit_by_cell;
    QUEUE m_seeds;
    std::vector<CONTROL_SET> m_control_sets{1};
    std::map<REGISTER_CONTROLS, int> m_control_set_of;
    std::vector<std::vector<CDB_ATOM_NODE*>> m_chains;
    std::vector<int> m_control_set_of_chain;
    std::vector<PLACE_GROUP> m_groups;

    // The LAB that is being filled.
    int m_lab_number = 0;
    int m_refusals = 0;
    bool m_takes_lutram = false;
    std::vector<int> m_candidates;
    std::vector<int> m_control_sets_here;
    std::vector<int> m_last_lab_on_net;
};

std::vector<PLACE_GROUP> LAB_PACKER::pack()
{
    make_units();
    rank_units();
    m_last_lab_on_net.assign(m_connections.get_net_count(), -1);

    for (const std::vector<CDB_ATOM_NODE*>& chain : m_chains)
        pack_chain(chain);
    for (const int seed : m_seeds.units) {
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

    m_chains = place_find_chains(m_request.cells);
    m_control_set_of_chain.assign(m_chains.size(), NO_CONTROLS);
    for (size_t chain = 0; chain < m_chains.size(); ++chain) {
        for (const CDB_ATOM_NODE* cell : m_chains[chain]) {
            UNIT& unit = m_units[unit_of(cell)];
            unit.chain = static_cast<int>(chain);
            unit.is_packed = true; // Its place is in the chain, so no LAB may draw it in.
        }
    }

    for (CDB_ATOM_NODE* atom : m_request.cells)
        if (atom->is_ff())
            add_register(atom);
}

void LAB_PACKER::add_register(CDB_ATOM_NODE* reg)
{
    const REGISTER_CONTROLS controls = REGISTER_CONTROLS::of(reg);
    const auto [entry, is_new] = m_control_set_of.emplace(controls, m_control_sets.size());
    if (is_new)
        m_control_sets.emplace_back();

    const CDB_ATOM_ITERM* data = reg->get_input_term_by_type(INPUT_PORT::D);
    const CDB_ATOM_OTERM* source = data ? data->get_source() : nullptr;
    const int driver = source && lab_stands_on_lut_place(source->get_my_node()) ? unit_of(source->get_my_node()) : -1;
    const bool joins = driver >= 0 && lab_links_internally(source, lab_lut_place(0), data, lab_lut_place(0) + 1) &&
                       takes_register(driver, entry->second);

    UNIT& unit = add_to_unit(joins ? driver : -1, reg);
    unit.control_set = entry->second;
    unit.bundle.controls = controls;
    unit.bundle.registers[unit.bundle.register_count++] = reg;
}

/// A chain takes registers of one control set only: further ones could break it into many LABs.
bool LAB_PACKER::takes_register(int unit, int control_set)
{
    const UNIT& host = m_units[unit];
    if (host.bundle.register_count > 0)
        return host.bundle.register_count < std::ssize(host.bundle.registers) && host.control_set == control_set;
    if (host.chain >= 0 && m_control_set_of_chain[host.chain] == NO_CONTROLS)
        m_control_set_of_chain[host.chain] = control_set;
    return host.chain < 0 || m_control_set_of_chain[host.chain] == control_set;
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
    std::vector<int>& ranked = m_seeds.units;
    ranked.resize(m_units.size());
    std::iota(ranked.begin(), ranked.end(), 0);
    std::stable_sort(ranked.begin(), ranked.end(), [&](int a, int b) { return rank(a) > rank(b); });
    for (const int unit : ranked)
        m_control_sets[m_units[unit].control_set].queue.units.push_back(unit);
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
    m_control_sets_here.clear();
    ++m_lab_number;
}

bool LAB_PACKER::offer(LAB_FILLER& lab, int unit)
{
    const LAB_BUNDLE& bundle = m_units[unit].bundle;
    m_units[unit].offered_to = m_lab_number;
    const bool is_lutram = bundle.lut && bundle.lut->is_lutram();
    CONTROL_SET& control_set = m_control_sets[m_units[unit].control_set];
    if ((is_lutram && !m_takes_lutram) || control_set.refused_by == m_lab_number)
        return false;
    const LAB_FILLER::OUTCOME outcome = lab.add(bundle);
    m_refusals += outcome == LAB_FILLER::OUTCOME::REFUSED;
    if (outcome == LAB_FILLER::OUTCOME::TOO_MANY_CONTROLS && !is_lutram)
        control_set.refused_by = m_lab_number;
    if (outcome == LAB_FILLER::OUTCOME::ADDED)
        note_packed(unit);
    return outcome == LAB_FILLER::OUTCOME::ADDED;
}

void LAB_PACKER::note_packed(int unit)
{
    m_units[unit].is_packed = true;
    const int control_set = m_units[unit].control_set;
    if (std::find(m_control_sets_here.begin(), m_control_sets_here.end(), control_set) == m_control_sets_here.end())
        m_control_sets_here.push_back(control_set);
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

/// Best are those that bring no new control signal, since a LAB has room for so few.
bool LAB_PACKER::offer_stranger(LAB_FILLER& lab)
{
    if (m_takes_lutram && offer_from(lab, m_seeds))
        return true;
    for (const int control_set : m_control_sets_here)
        if (offer_from(lab, m_control_sets[control_set].queue))
            return true;
    return offer_from(lab, m_control_sets[NO_CONTROLS].queue) || offer_from(lab, m_seeds);
}

bool LAB_PACKER::offer_from(LAB_FILLER& lab, QUEUE& queue)
{
    while (queue.first_waiting < queue.units.size() && m_units[queue.units[queue.first_waiting]].is_packed)
        ++queue.first_waiting;
    int offered = 0;
    for (size_t n = queue.first_waiting; n < queue.units.size() && offered < STRANGERS_OFFERED; ++n) {
        const UNIT& unit = m_units[queue.units[n]];
        if (unit.is_packed || unit.offered_to == m_lab_number)
            continue;
        ++offered;
        if (offer(lab, queue.units[n]))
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
