// A Shannon expansion that splits on the cheapest input at every level, recognizes exclusive-or, and carries
// don't-cares down so that absorbed terms cost no literals.

#include "fitter/ftcl/edits/ftcl_eco_lut_equation.h"

#include "platform/core/internal_error.h"

#include <map>

namespace {

constexpr int MAX_LUT_INPUT_SIZE = 6;

uint64_t vcc_mask(int size)
{
    return size == MAX_LUT_INPUT_SIZE ? ~uint64_t{0} : (uint64_t{1} << (1 << size)) - 1;
}

bool is_mask_vcc(uint64_t mask, int size)
{
    return mask == vcc_mask(size);
}

bool is_constant(uint64_t mask, int size)
{
    return mask == 0 || is_mask_vcc(mask, size);
}

bool lies_inside(uint64_t mask, uint64_t other)
{
    return (mask & ~other) == 0;
}

/// The two functions of one input fewer that remain when an input is held.
struct COFACTORS {
    uint64_t when_false = 0;
    uint64_t when_true = 0;

    COFACTORS(uint64_t mask, int size, int input)
    {
        const unsigned below = (1U << input) - 1;
        for (unsigned position = 0; position < 1U << size; ++position) {
            uint64_t& side = (position >> input & 1) != 0 ? when_false : when_true;
            side |= (mask >> position & 1) << ((position & below) | (position >> 1 & ~below));
        }
    }

    bool are_equal() const { return when_false == when_true; }
    bool are_complements(int size) const
    {
        return when_false != 0 && when_true != 0 && is_mask_vcc(when_false ^ when_true, size - 1);
    }
};

bool has_single_side(uint64_t mask, uint64_t dont_care, int size, int input)
{
    const COFACTORS cared(mask & ~dont_care, size, input);
    return cared.when_false == 0 || cared.when_true == 0;
}

bool is_single_literal(uint64_t mask, uint64_t dont_care, int size, int input)
{
    const COFACTORS least(mask & ~dont_care, size, input);
    const COFACTORS most(mask | dont_care, size, input);
    return (least.when_false == 0 && is_mask_vcc(most.when_true, size - 1)) ||
           (least.when_true == 0 && is_mask_vcc(most.when_false, size - 1));
}

bool binds_looser_than_and(const std::string& text)
{
    int depth = 0;
    for (char character : text) {
        depth += (character == '(') - (character == ')');
        if (depth == 0 && (character == '^' || character == '|'))
            return true;
    }
    return false;
}

class EQUATION_PRINTER {
public:
    /// `letters` names the inputs that are left, in order.
    std::string print_equation(uint64_t mask, uint64_t dont_care, const std::string& letters)
    {
        const int size = static_cast<int>(letters.size());
        if (size == 1) {
            MSG_ASSERT(!is_constant(mask, size));
            return mask == 2 ? "!" + letters : letters;
        }
        const int input = best_split(mask, size).input;
        const std::string letter(1, letters[input]);
        const std::string rest = std::string(letters).erase(input, 1);
        const COFACTORS sides(mask, size, input);
        const COFACTORS free(dont_care, size, input);
        if (sides.are_complements(size))
            return print_xor("!" + letter, {sides.when_true, free.when_false & free.when_true}, rest);
        if (sides.are_equal())
            return print_equation(sides.when_false, 0, rest);
        return print_sum(letter, {sides.when_false, free.when_false}, {sides.when_true, free.when_true}, rest);
    }

private:
    struct SPLIT {
        int input = 0;
        int cost = 0;
    };

    struct TERM {
        uint64_t mask;
        uint64_t dont_care;

        /// Becomes a constant if the don't-cares allow it.
        void simplify(int size)
        {
            if (lies_inside(mask, dont_care))
                *this = {0, 0};
            else if (is_mask_vcc(mask | dont_care, size))
                *this = {vcc_mask(size), 0};
        }
    };

    SPLIT best_split(uint64_t mask, int size)
    {
        if (is_constant(mask, size))
            return {};
        if (const auto known = m_best_splits.find({mask, size}); known != m_best_splits.end())
            return known->second;
        SPLIT best;
        for (int input = 0; input < size; ++input) {
            if (const int cost = split_cost(mask, size, input); cost != 0 && (best.cost == 0 || cost < best.cost))
                best = {input, cost};
        }
        return m_best_splits[{mask, size}] = best;
    }

    /// The number of splits that printing takes; 0 for an input that does not matter.
    int split_cost(uint64_t mask, int size, int input)
    {
        const COFACTORS sides(mask, size, input);
        if (sides.are_equal())
            return 0;
        const int true_cost = best_split(sides.when_true, size - 1).cost;
        return 1 + true_cost + (sides.are_complements(size) ? 0 : best_split(sides.when_false, size - 1).cost);
    }

    std::string print_xor(const std::string& literal, TERM other, const std::string& letters)
    {
        const int size = static_cast<int>(letters.size());
        const int input = best_split(other.mask, size).input;
        const std::string text = print_equation(other.mask, other.dont_care, letters);
        const bool stands_alone = COFACTORS(other.mask, size, input).are_complements(size) ||
                                  is_single_literal(other.mask, other.dont_care, size, input);
        return literal + " ^ " + (stands_alone ? text : "(" + text + ")");
    }

    std::string print_sum(const std::string& letter, TERM when_false, TERM when_true, const std::string& letters)
    {
        when_false.simplify(static_cast<int>(letters.size()));
        when_true.simplify(static_cast<int>(letters.size()));

        // A side that lies inside the other holds whatever the input is, and the other need not repeat it.
        const bool false_is_absorbed = lies_inside(when_false.mask, when_true.mask);
        const bool true_is_absorbed = lies_inside(when_true.mask, when_false.mask);
        if (false_is_absorbed) {
            when_true.dont_care |= when_false.mask;
            when_false.dont_care = 0;
        }
        if (true_is_absorbed) {
            when_false.dont_care |= when_true.mask;
            when_true.dont_care = 0;
        }
        const std::string first = print_product(false_is_absorbed ? "" : "!" + letter, when_false, letters);
        const std::string second = print_product(true_is_absorbed ? "" : letter, when_true, letters);
        return first + (first.empty() || second.empty() ? "" : " | ") + second;
    }

    /// Empty for a term that adds nothing.
    std::string print_product(const std::string& literal, TERM term, const std::string& letters)
    {
        const int size = static_cast<int>(letters.size());
        if (lies_inside(term.mask, term.dont_care))
            return "";
        if (is_mask_vcc(term.mask | term.dont_care, size))
            return literal.empty() ? "1" : literal;
        std::string text = print_equation(term.mask, term.dont_care, letters);
        if (literal.empty())
            return text;
        const bool is_product = has_single_side(term.mask, term.dont_care, size, best_split(term.mask, size).input) &&
                                !binds_looser_than_and(text);
        return literal + " & " + (is_product ? text : "(" + text + ")");
    }

    std::map<std::pair<uint64_t, int>, SPLIT> m_best_splits;
};

} // namespace

std::string ftcl_eco_lut_mask_to_equation(uint64_t mask, int size)
{
    MSG_ASSERT((size <= MAX_LUT_INPUT_SIZE) && (size >= 0));
    mask &= vcc_mask(size);
    if (is_constant(mask, size))
        return mask == 0 ? "GND" : "VCC";
    return EQUATION_PRINTER().print_equation(mask, 0, std::string("ABCDEF").substr(0, size));
}
