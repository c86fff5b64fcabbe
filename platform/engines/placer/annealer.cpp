#include "platform/engines/placer/annealer.h"

#include "platform/core/stop_request.h"
#include "platform/engines/placer/group_graph.h"

#include <cmath>

namespace {

constexpr int NOBODY = -1;
constexpr int STEPS = 48;
constexpr int STEPS_PER_TIMING_UPDATE = 2;
/// A step visits every group in turn so many times, and tries a few moves at each visit while its data is at hand.
constexpr int SWEEPS = 20;
constexpr int MOVES_PER_VISIT = 2;
/// The first temperature, as a part of what a random move changes.
constexpr float FIRST_TEMPERATURE = 0.6f;
/// The last, in tiles of wire.
constexpr float LAST_TEMPERATURE = 1.0f;
/// The range of moves is steered so that about this part of them is accepted.
constexpr float AIMED_ACCEPTANCE = 0.3f;
constexpr float SHORTEST_RANGE = 2;
/// A move that costs more than this many temperatures is as good as never accepted.
constexpr float HOPELESS_COST = 12;

class ANNEALER {
public:
    ANNEALER(std::span<PLACE_GROUP> groups, const PLACE_SLOTS& slots, PLACE_CONNECTIONS& connections,
             GEN_RANDOM& random);

    void run(const std::function<void(int percent)>& on_progress);

private:
    struct SHIFT {
        int group;
        int to_slot;
    };

    float measure_random_move();
    float run_step(float temperature, int range);
    bool try_proposal(float temperature);
    bool propose(int group, int range);
    bool propose_chain(int head, int first_slot);
    float cost_of_proposal();
    void accept();
    void reject();

    std::span<PLACE_GROUP> m_groups;
    const PLACE_SLOTS& m_slots;
    GEN_RANDOM& m_random;
    GROUP_GRAPH m_graph;

    std::vector<XY> m_tiles; ///< Of each node of the graph.
    std::vector<int> m_owner_of_slot;
    std::vector<const PLACE_SLOTS::KIND*> m_kinds;
    /// Single groups and the first of each chain.
    std::vector<int> m_heads;
    std::vector<SHIFT> m_proposal;
};

ANNEALER::ANNEALER(std::span<PLACE_GROUP> groups, const PLACE_SLOTS& slots, PLACE_CONNECTIONS& connections,
                   GEN_RANDOM& random)
    : m_groups(groups),
      m_slots(slots),
      m_random(random),
      m_graph(connections, groups),
      m_owner_of_slot(slots.size(), NOBODY)
{
    for (int group = 0; group < std::ssize(groups); ++group) {
        m_tiles.push_back(slots[groups[group].slot].tile);
        m_owner_of_slot[groups[group].slot] = group;
        m_kinds.push_back(&slots.of_kind(groups[group].kind));
        if (!groups[group].continues_chain)
            m_heads.push_back(group);
    }
    m_tiles.insert(m_tiles.end(), m_graph.get_fixed_tiles().begin(), m_graph.get_fixed_tiles().end());
}

void ANNEALER::run(const std::function<void(int percent)>& on_progress)
{
    const float longest_range = static_cast<float>(std::max(m_slots.get_bounds().x_max, m_slots.get_bounds().y_max));
    m_graph.reweigh(m_tiles, 0);
    const float first_temperature = std::max(FIRST_TEMPERATURE * measure_random_move(), LAST_TEMPERATURE);

    float range = longest_range;
    for (int step = 0; step < STEPS; ++step) {
        gen_stop_if_asked();
        const float progress = static_cast<float>(step) / (STEPS - 1);
        if (step % STEPS_PER_TIMING_UPDATE == 1)
            m_graph.reweigh(m_tiles, progress);
        const float temperature = first_temperature * std::pow(LAST_TEMPERATURE / first_temperature, progress);
        const float acceptance = run_step(temperature, static_cast<int>(range));
        range = std::min(std::max(range * (1 - AIMED_ACCEPTANCE + acceptance), SHORTEST_RANGE), longest_range);
        if (on_progress)
            on_progress((step + 1) * 100 / (STEPS + 1));
    }
    run_step(0.0F, static_cast<int>(range));
    if (on_progress)
        on_progress(100);
}

float ANNEALER::measure_random_move()
{
    const int range = std::max(m_slots.get_bounds().x_max, m_slots.get_bounds().y_max);
    double sum_of_squares = 0;
    int count = 1;
    for (const int group : m_heads) {
        if (!propose(group, range))
            continue;
        const double cost = cost_of_proposal();
        reject();
        sum_of_squares += cost * cost;
        ++count;
    }
    return static_cast<float>(std::sqrt(sum_of_squares / count));
}

/// Returns the part of the moves of LABs that was accepted. Pins are light, and would keep the range wide to the end.
float ANNEALER::run_step(float temperature, int range)
{
    int tried = 1;
    int accepted = 0;
    for (int sweep = 0; sweep < SWEEPS; ++sweep) {
        for (const int group : m_heads) {
            const bool counts = m_groups[group].kind == DEVICE_ELEMENT::LAB;
            for (int move = 0; move < MOVES_PER_VISIT; ++move) {
                if (!propose(group, range))
                    continue;
                tried += counts;
                accepted += try_proposal(temperature) && counts;
            }
        }
    }
    return static_cast<float>(accepted) / static_cast<float>(tried);
}

bool ANNEALER::try_proposal(float temperature)
{
    const float cost = cost_of_proposal();
    if (cost <= 0 || (cost < HOPELESS_COST * temperature && m_random.chance(std::exp(-cost / temperature)))) {
        accept();
        return true;
    }
    reject();
    return false;
}

bool ANNEALER::propose(int group, int range)
{
    const BBOX die = m_slots.get_bounds();
    const XY from = m_tiles[group];
    const XY aim{m_random.between(std::max(from.x - range, 0), std::min(from.x + range, die.x_max)),
                 m_random.between(std::max(from.y - range, 0), std::min(from.y + range, die.y_max))};
    const PLACE_SLOTS::KIND::RUN run = m_slots.nearest_slots(*m_kinds[group], aim);
    const int slot = run.first + (run.count > 1 ? static_cast<int>(m_random.below(run.count)) : 0);
    if (m_slots[slot].tile == from)
        return false;

    m_proposal.clear();
    if (m_groups[group].chain_left > 1)
        return propose_chain(group, slot);
    if (!m_slots.suits(slot, m_groups[group]))
        return false;
    m_proposal.push_back({group, slot});
    const int other = m_owner_of_slot[slot];
    if (other == NOBODY)
        return true;
    m_proposal.push_back({other, m_groups[group].slot});
    return m_groups[other].chain_left == 1 && !m_groups[other].continues_chain &&
           m_slots.suits(m_groups[group].slot, m_groups[other]);
}

/// The single groups that are in the way take the slots that the chain leaves.
bool ANNEALER::propose_chain(int head, int first_slot)
{
    const int end = head + m_groups[head].chain_left;
    for (int group = head, slot = first_slot; group < end; ++group, slot = m_slots[slot].above) {
        if (slot == PLACE_GROUP::NO_SLOT || !m_slots.suits(slot, m_groups[group]))
            return false;
        m_proposal.push_back({group, slot});
    }

    const int height = end - head;
    const auto stays_in_use = [&](int slot) {
        return std::any_of(m_proposal.begin(), m_proposal.begin() + height,
                           [slot](const SHIFT& shift) { return shift.to_slot == slot; });
    };
    int leaver = head;
    for (int n = 0; n < height; ++n) {
        const int other = m_owner_of_slot[m_proposal[n].to_slot];
        if (other == NOBODY || (other >= head && other < end))
            continue;
        while (stays_in_use(m_groups[leaver].slot))
            ++leaver;
        const int vacated = m_groups[leaver++].slot;
        if (m_groups[other].chain_left > 1 || m_groups[other].continues_chain ||
            !m_slots.suits(vacated, m_groups[other]))
            return false;
        m_proposal.push_back({other, vacated});
    }
    return true;
}

/// Leaves the nodes on their proposed tiles, for `accept` or `reject`.
float ANNEALER::cost_of_proposal()
{
    float cost = 0;
    for (const auto& [group, to_slot] : m_proposal) {
        const XY from = m_tiles[group];
        const XY to = m_slots[to_slot].tile;
        for (const auto& [node, weight] : m_graph.neighbours_of(group))
            cost += weight *
                    static_cast<float>(manhattan_distance(to, m_tiles[node]) - manhattan_distance(from, m_tiles[node]));
        m_tiles[group] = to;
    }
    return cost;
}

void ANNEALER::accept()
{
    for (const SHIFT& shift : m_proposal)
        m_owner_of_slot[m_groups[shift.group].slot] = NOBODY;
    for (const auto& [group, to_slot] : m_proposal) {
        m_groups[group].slot = to_slot;
        m_owner_of_slot[to_slot] = group;
    }
}

void ANNEALER::reject()
{
    for (const SHIFT& shift : m_proposal)
        m_tiles[shift.group] = m_slots[m_groups[shift.group].slot].tile;
}

} // namespace

void place_anneal(std::span<PLACE_GROUP> groups, const PLACE_SLOTS& slots, PLACE_CONNECTIONS& connections,
                  GEN_RANDOM& random, const std::function<void(int percent)>& on_progress)
{
    if (!groups.empty())
        ANNEALER(groups, slots, connections, random).run(on_progress);
}
