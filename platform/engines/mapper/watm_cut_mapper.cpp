#include "platform/engines/mapper/watm_cut_mapper.h"

#include "platform/netlist/cut_lut_function.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

namespace {

constexpr int LUT_INPUTS = CDB_LUTMASK::MAX_INPUTS;
constexpr size_t CUTS_KEPT = 10;
constexpr size_t PARTIAL_CUTS_KEPT = 24;

/// By the number of inputs. A wide LUT leaves less of its logic element to a second one, or nothing.
constexpr std::array<int, LUT_INPUTS + 1> LUT_AREA{10, 10, 10, 10, 10, 12, 16};

/// The inputs of a LUT that could compute a node.
struct CUT {
    std::array<int, LUT_INPUTS> storage{};
    int size = 0;
    uint64_t signature = 0;
    PICOSECONDS arrival = 0;
    float area = 0;

    static CUT of(int node) { return {{node}, 1, uint64_t{1} << node % 64}; }
    /// In rising order.
    std::span<const int> leaves() const { return {storage.data(), static_cast<size_t>(size)}; }
    bool is_within(const CUT& other) const
    {
        return (signature & ~other.signature) == 0 && std::ranges::includes(other.leaves(), leaves());
    }
};

std::optional<CUT> merge(const CUT& a, const CUT& b)
{
    CUT cut{.signature = a.signature | b.signature};
    if (std::popcount(cut.signature) > LUT_INPUTS)
        return std::nullopt;
    std::array<int, size_t{2} * LUT_INPUTS> all{};
    cut.size = static_cast<int>(std::ranges::set_union(a.leaves(), b.leaves(), all.begin()).out - all.begin());
    if (cut.size > LUT_INPUTS)
        return std::nullopt;
    std::copy_n(all.begin(), cut.size, cut.storage.begin());
    return cut;
}

enum class GOAL {
    DELAY,
    AREA_FLOW,  ///< Each LUT's area is shared among its readers.
    EXACT_AREA, ///< The LUTs that only this cut needs.
};

class CUT_MAPPER {
public:
    explicit CUT_MAPPER(const WATM_NETWORK& network) : m_network(network), m_states(network.size())
    {
        for (size_t n = 0; n < network.size(); ++n) {
            m_states[n].best.arrival = network[n].arrival;
            for (const int fanin : network[n].fanins)
                ++m_states[fanin].expected_readers;
        }
    }

    void run(GOAL goal)
    {
        m_goal = goal;
        for (int node = 0; node < static_cast<int>(m_network.size()); ++node)
            if (!m_network[node].is_leaf())
                choose_cut(node);
        if (!m_lateness)
            m_lateness = find_lateness();
        trace_cover();
    }

    WATM_NETWORK extract() const;

private:
    struct STATE {
        std::vector<CUT> cuts;
        CUT best;
        PICOSECONDS required = TIME_UNSET;
        int readers = 0; ///< In the present cover.
        float expected_readers = 0;
        float area_flow = 0;
    };

    void choose_cut(int node)
    {
        STATE& state = m_states[node];
        const bool is_counted = m_goal == GOAL::EXACT_AREA && state.readers > 0;
        if (is_counted)
            change_readers(state.best, -1);

        std::vector<CUT> cuts = enumerate(node);
        // The last choice is known to be in time.
        if (m_lateness)
            add_cut(node, state.best, cuts);
        keep_best(node, cuts, CUTS_KEPT);
        state.cuts = std::move(cuts);
        state.best = state.cuts.front();
        state.area_flow = state.best.area / std::max(1.0F, state.expected_readers);

        if (is_counted)
            change_readers(state.best, +1);
    }

    std::vector<CUT> enumerate(int node)
    {
        std::vector<CUT> cuts{CUT{}};
        CUT fanins;
        for (const int fanin : m_network[node].fanins) {
            std::vector<CUT> wider;
            const auto extend = [&](const CUT& cut, const CUT& by) {
                if (const std::optional<CUT> merged = merge(cut, by))
                    add_cut(node, *merged, wider);
            };
            // Pruning must not lose the one cut that always fits.
            fanins = *merge(fanins, CUT::of(fanin));
            for (const CUT& cut : cuts) {
                extend(cut, CUT::of(fanin));
                for (const CUT& below : m_states[fanin].cuts)
                    extend(cut, below);
            }
            keep_best(node, wider, PARTIAL_CUTS_KEPT);
            add_cut(node, fanins, wider);
            cuts = std::move(wider);
        }
        if (m_network[node].fanins.empty())
            rate(node, cuts.front());
        return cuts;
    }

    void add_cut(int node, CUT cut, std::vector<CUT>& cuts)
    {
        const auto makes_needless = [&cut](const CUT& other) { return other.is_within(cut); };
        if (std::ranges::any_of(cuts, makes_needless))
            return;
        rate(node, cut);
        cuts.push_back(cut);
    }

    void rate(int node, CUT& cut)
    {
        cut.arrival = 0;
        cut.area = static_cast<float>(LUT_AREA[cut.size]);
        for (const int leaf : cut.leaves()) {
            cut.arrival = std::max(cut.arrival, m_states[leaf].best.arrival + delay(leaf, node));
            cut.area += m_states[leaf].area_flow;
        }
        if (m_goal == GOAL::EXACT_AREA && m_states[node].readers > 0) {
            cut.area = static_cast<float>(change_readers(cut, +1));
            change_readers(cut, -1);
        }
    }

    void keep_best(int node, std::vector<CUT>& cuts, size_t count) const
    {
        const auto rank = [&](const CUT& cut) {
            if (m_goal == GOAL::DELAY)
                return std::tuple(cut.arrival, static_cast<float>(cut.size), cut.area);
            return std::tuple(std::max(cut.arrival, m_states[node].required), cut.area, static_cast<float>(cut.size));
        };
        std::ranges::stable_sort(cuts, {}, rank);
        cuts.resize(std::min(cuts.size(), count));
    }

    /// Puts a cut into the cover or takes it out. Answers the area that comes or goes with it.
    int change_readers(const CUT& cut, int step)
    {
        int area = LUT_AREA[cut.size];
        for (const int leaf : cut.leaves()) {
            STATE& state = m_states[leaf];
            const bool was_used = state.readers > 0;
            state.readers += step;
            if (was_used != (state.readers > 0) && !m_network[leaf].is_leaf())
                area += change_readers(state.best, step);
        }
        return area;
    }

    PICOSECONDS find_lateness() const
    {
        PICOSECONDS lateness = TIME_NO_REQUIREMENT;
        for (size_t n = 0; n < m_network.size(); ++n)
            if (m_network[n].required)
                lateness = std::max(lateness, m_states[n].best.arrival - *m_network[n].required);
        return lateness;
    }

    void trace_cover()
    {
        for (size_t n = 0; n < m_network.size(); ++n) {
            const std::optional<PICOSECONDS>& required = m_network[n].required;
            m_states[n].readers = required ? 1 : 0;
            m_states[n].required = required ? *required + *m_lateness : TIME_UNSET;
        }
        for (int node = static_cast<int>(m_network.size()) - 1; node >= 0; --node) {
            STATE& state = m_states[node];
            state.expected_readers = (state.expected_readers + 2 * static_cast<float>(state.readers)) / 3;
            if (state.readers == 0)
                continue;
            for (const int leaf : state.best.leaves()) {
                ++m_states[leaf].readers;
                m_states[leaf].required = std::min(m_states[leaf].required, state.required - delay(leaf, node));
            }
        }
    }

    PICOSECONDS delay(int from, int to) const { return watm_stage_delay(m_network[from], m_network[to]); }

    uint64_t function_of(int node, std::unordered_map<int, uint64_t>& known) const
    {
        if (const auto found = known.find(node); found != known.end())
            return found->second;
        std::vector<uint64_t> inputs;
        for (const int fanin : m_network[node].fanins)
            inputs.push_back(function_of(fanin, known));
        return known[node] = cdb_compose_lutmask(m_network[node].mask, inputs);
    }

    /// The node as one LUT over `leaves`. Those that it turns out not to depend on are left out.
    WATM_NODE make_lut(int node, std::vector<int> leaves) const
    {
        std::ranges::stable_sort(leaves, {}, [&](int leaf) { return m_states[leaf].best.arrival + delay(leaf, node); });
        std::unordered_map<int, uint64_t> known;
        for (size_t input = 0; input < leaves.size(); ++input)
            known[leaves[input]] = CDB_LUTMASK::input_mask(static_cast<int>(input));
        const CDB_LUTMASK function{LUT_INPUTS, function_of(node, known)};

        WATM_NODE lut = m_network[node];
        lut.fanins.clear();
        std::vector<uint64_t> seen(leaves.size());
        for (size_t input = 0; input < leaves.size(); ++input) {
            if (!function.depends_on(static_cast<int>(input)))
                continue;
            seen[input] = CDB_LUTMASK::input_mask(static_cast<int>(lut.fanins.size()));
            lut.fanins.push_back(leaves[input]);
        }
        lut.mask = cdb_compose_lutmask(function.mask, seen);
        return lut;
    }

    const WATM_NETWORK& m_network;
    std::vector<STATE> m_states;
    GOAL m_goal = GOAL::DELAY;
    /// The least that the first pass could reach, which later passes keep.
    std::optional<PICOSECONDS> m_lateness;
};

WATM_NETWORK CUT_MAPPER::extract() const
{
    std::vector<std::optional<WATM_NODE>> cover(m_network.size());
    std::vector<bool> is_read(m_network.size());
    for (int node = static_cast<int>(m_network.size()) - 1; node >= 0; --node) {
        if (!is_read[node] && !m_network[node].required)
            continue;
        const std::span<const int> leaves = m_states[node].best.leaves();
        cover[node] = m_network[node].is_leaf() ? m_network[node] : make_lut(node, {leaves.begin(), leaves.end()});
        for (const int fanin : cover[node]->fanins)
            is_read[fanin] = true;
    }

    WATM_NETWORK mapped;
    std::vector<int> position(m_network.size());
    for (size_t node = 0; node < cover.size(); ++node) {
        if (!cover[node])
            continue;
        position[node] = static_cast<int>(mapped.size());
        for (int& fanin : mapped.emplace_back(std::move(*cover[node])).fanins)
            fanin = position[fanin];
    }
    return mapped;
}

} // namespace

WATM_COST watm_evaluate(WATM_NETWORK& network)
{
    WATM_COST cost{TIME_NO_REQUIREMENT, 0};
    for (WATM_NODE& node : network) {
        if (node.is_leaf())
            continue;
        node.arrival = 0;
        for (const int fanin : node.fanins)
            node.arrival = std::max(node.arrival, network[fanin].arrival + watm_stage_delay(network[fanin], node));
        cost.area += LUT_AREA[node.fanins.size()];
        if (node.required)
            cost.lateness = std::max(cost.lateness, node.arrival - *node.required);
    }
    return cost;
}

WATM_NETWORK watm_map(const WATM_NETWORK& network, bool recover_area)
{
    CUT_MAPPER mapper(network);
    mapper.run(GOAL::DELAY);
    if (recover_area)
        for (const GOAL goal : {GOAL::AREA_FLOW, GOAL::EXACT_AREA, GOAL::EXACT_AREA})
            mapper.run(goal);
    return mapper.extract();
}
