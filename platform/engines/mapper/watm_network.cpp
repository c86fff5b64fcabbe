#include "platform/engines/mapper/watm_network.h"

#include "platform/device/fdi_timing_model.h"
#include "platform/netlist/cut_lut_function.h"

#include <algorithm>
#include <queue>
#include <tuple>

namespace {

constexpr uint64_t ALWAYS = ~uint64_t{0};

enum class GATE { AND, XOR };

struct LITERAL {
    int node;
    bool is_inverted;
};

/// A gate of any width over nodes of the new network, which has not been built yet.
struct WIDE_GATE {
    GATE gate = GATE::AND;
    std::vector<LITERAL> terms;
    bool is_inverted = false;
};

/// A function written as one gate over some of its inputs and a rest.
struct FACTORING {
    GATE gate = GATE::AND;
    bool is_inverted = false;
    std::vector<LITERAL> inputs; ///< By position in the mask.
    uint64_t rest = 0;

    bool has_rest() const { return rest != 0 && rest != ALWAYS; }
};

FACTORING factor_as(GATE gate, bool is_inverted, uint64_t mask, int inputs)
{
    FACTORING result{gate, is_inverted, {}, is_inverted ? ~mask : mask};
    for (int input = 0; input < inputs; ++input) {
        const CDB_LUTMASK rest{CDB_LUTMASK::MAX_INPUTS, result.rest};
        const uint64_t low = rest.cofactor(input, false).mask;
        const uint64_t high = rest.cofactor(input, true).mask;
        if (gate == GATE::XOR ? low != ~high : (low == 0) == (high == 0))
            continue;
        result.inputs.push_back({input, gate == GATE::AND && high == 0});
        result.rest = gate == GATE::XOR ? low : low | high;
    }
    if (gate == GATE::XOR && result.rest == ALWAYS)
        result.is_inverted = true;
    return result;
}

/// Without inputs when the function has no such form.
FACTORING factor(uint64_t mask, size_t inputs)
{
    FACTORING result;
    for (const auto& [gate, is_inverted] : {std::pair{GATE::AND, false}, {GATE::AND, true}, {GATE::XOR, false}})
        if (result.inputs.empty())
            result = factor_as(gate, is_inverted, mask, static_cast<int>(inputs));
    return result;
}

class BALANCER {
public:
    BALANCER(const WATM_NETWORK& network, WATM_SPLITTING splitting)
        : m_old(network),
          m_splitting(splitting),
          m_readers(network.size()),
          m_gates(network.size()),
          m_built(network.size(), NOT_BUILT)
    {
        for (const WATM_NODE& node : network)
            for (const int fanin : node.fanins)
                ++m_readers[fanin];
    }

    WATM_NETWORK run()
    {
        for (int old = 0; old < static_cast<int>(m_old.size()); ++old) {
            const WATM_NODE& node = m_old[old];
            if (node.is_leaf()) {
                m_built[old] = static_cast<int>(m_new.size());
                m_new.push_back(node);
                continue;
            }
            m_gates[old] = take_apart(node, node.mask);
            // A gate with one reader waits, for that reader may take over its terms.
            if (node.required || m_readers[old] != 1)
                build(old);
        }
        return std::move(m_new);
    }

private:
    static constexpr int NOT_BUILT = -1;

    WIDE_GATE take_apart(const WATM_NODE& node, uint64_t mask)
    {
        const FACTORING form = factor(mask, node.fanins.size());
        const bool is_constant = mask == 0 || mask == ALWAYS;
        if (form.inputs.empty() && !is_constant && m_splitting == WATM_SPLITTING::EVERY_FUNCTION)
            return split_on_latest_input(node, mask);
        if (form.inputs.empty())
            return {GATE::AND, {{add_whole(node, mask), false}}, false};

        WIDE_GATE wide{form.gate, {}, form.is_inverted};
        for (const LITERAL input : form.inputs)
            add_term(wide, node.fanins[input.node], input.is_inverted);
        if (form.has_rest())
            wide.terms.push_back({add_tree(node, take_apart(node, form.rest)), false});
        return wide;
    }

    /// As the sum of the cases in which that input is high and low. Where one case covers the other, the smaller needs
    /// no condition.
    WIDE_GATE split_on_latest_input(const WATM_NODE& node, uint64_t mask)
    {
        const CDB_LUTMASK function{CDB_LUTMASK::MAX_INPUTS, mask};
        std::pair<PICOSECONDS, int> latest{TIME_NO_REQUIREMENT, 0};
        for (int input = 0; input < static_cast<int>(node.fanins.size()); ++input) {
            if (function.depends_on(input)) {
                const int fanin = build(node.fanins[input]);
                latest = std::max(latest, {m_new[fanin].arrival, input});
            }
        }
        const uint64_t select = CDB_LUTMASK::input_mask(latest.second);
        const uint64_t high = function.cofactor(latest.second, true).mask;
        const uint64_t low = function.cofactor(latest.second, false).mask;

        WIDE_GATE sum{GATE::AND, {}, true};
        for (const uint64_t part :
             {(high & ~low) == 0 ? high : select & high, (low & ~high) == 0 ? low : ~select & low})
            sum.terms.push_back({add_tree(node, take_apart(node, part)), true});
        return sum;
    }

    void add_term(WIDE_GATE& wide, int old, bool is_inverted)
    {
        WIDE_GATE& inner = m_gates[old];
        const bool keeps_sense = inner.is_inverted == is_inverted;
        if (m_built[old] != NOT_BUILT || inner.gate != wide.gate || (wide.gate == GATE::AND && !keeps_sense)) {
            wide.terms.push_back({build(old), is_inverted});
            return;
        }
        wide.is_inverted ^= !keeps_sense;
        if (inner.terms.size() > wide.terms.size())
            std::swap(inner.terms, wide.terms);
        wide.terms.insert(wide.terms.end(), inner.terms.begin(), inner.terms.end());
    }

    int build(int old)
    {
        if (m_built[old] == NOT_BUILT) {
            m_built[old] = add_tree(m_old[old], m_gates[old]);
            if (m_new[m_built[old]].origin != m_old[old].origin || m_new[m_built[old]].is_cell_output)
                m_built[old] = add(m_old[old], {m_built[old]}, CDB_LUTMASK::input_mask(0));
            m_new[m_built[old]].is_cell_output = true;
            m_new[m_built[old]].required = m_old[old].required;
        }
        return m_built[old];
    }

    /// Joins the two earliest terms until one is left.
    int add_tree(const WATM_NODE& like, const WIDE_GATE& wide)
    {
        using TERM = std::tuple<PICOSECONDS, int, bool>;
        std::priority_queue<TERM, std::vector<TERM>, std::greater<>> terms;
        for (const LITERAL term : wide.terms)
            terms.emplace(m_new[term.node].arrival, term.node, term.is_inverted);
        const auto take = [&terms](int input) {
            const TERM term = terms.top();
            terms.pop();
            return std::pair(std::get<1>(term), CDB_LUTMASK::input_mask(input) ^ (std::get<2>(term) ? ALWAYS : 0));
        };

        const uint64_t sense = wide.is_inverted ? ALWAYS : 0;
        if (terms.size() == 1) {
            const auto [only, mask] = take(0);
            return (mask ^ sense) == CDB_LUTMASK::input_mask(0) ? only : add(like, {only}, mask ^ sense);
        }
        while (true) {
            const auto [a, mask_a] = take(0);
            const auto [b, mask_b] = take(1);
            const uint64_t mask = wide.gate == GATE::AND ? mask_a & mask_b : mask_a ^ mask_b;
            if (terms.empty())
                return add(like, {a, b}, mask ^ sense);
            const int joined = add(like, {a, b}, mask);
            terms.emplace(m_new[joined].arrival, joined, false);
        }
    }

    /// One node for a function of the fanins of `like`.
    int add_whole(const WATM_NODE& like, uint64_t mask)
    {
        std::vector<int> fanins;
        std::vector<uint64_t> seen(like.fanins.size());
        for (size_t input = 0; input < seen.size(); ++input) {
            if (!CDB_LUTMASK{CDB_LUTMASK::MAX_INPUTS, mask}.depends_on(static_cast<int>(input)))
                continue;
            seen[input] = CDB_LUTMASK::input_mask(static_cast<int>(fanins.size()));
            fanins.push_back(build(like.fanins[input]));
        }
        return add(like, std::move(fanins), cdb_compose_lutmask(mask, seen));
    }

    /// A node is reckoned to take the share of a LUT's delay that its inputs take of a balanced tree in one LUT.
    int add(const WATM_NODE& like, std::vector<int> fanins, uint64_t mask)
    {
        constexpr std::array<int, CDB_LUTMASK::MAX_INPUTS + 1> PERCENT_OF_LUT{0, 0, 39, 61, 77, 90, 100};
        WATM_NODE node;
        node.fanins = std::move(fanins);
        node.mask = mask;
        node.origin = like.origin;
        node.wire = like.wire;
        node.location = like.location;
        for (const int fanin : node.fanins) {
            const PICOSECONDS delay = watm_stage_delay(m_new[fanin], node) * PERCENT_OF_LUT[node.fanins.size()] / 100;
            node.arrival = std::max(node.arrival, m_new[fanin].arrival + delay);
        }
        m_new.push_back(std::move(node));
        return static_cast<int>(m_new.size()) - 1;
    }

    const WATM_NETWORK& m_old;
    WATM_SPLITTING m_splitting;
    WATM_NETWORK m_new;
    // By old node.
    std::vector<int> m_readers;
    std::vector<WIDE_GATE> m_gates;
    std::vector<int> m_built;
};

} // namespace

PICOSECONDS watm_stage_delay(const WATM_NODE& from, const WATM_NODE& to)
{
    const bool are_placed = from.location && to.location;
    return WATM_LUT_DELAY + (are_placed ? fdi_estimate_delay(*from.location, *to.location) : from.wire);
}

WATM_NETWORK watm_balance(const WATM_NETWORK& network, WATM_SPLITTING splitting)
{
    return BALANCER(network, splitting).run();
}
