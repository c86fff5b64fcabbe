#pragma once

#include <cstdint>
#include <string_view>

/// A truth table. Bit j is the output when input k is 1 exactly where bit k of j is 0; it is repeated over the inputs
/// that it does not use.
struct CDB_LUTMASK {
    static constexpr int MAX_INPUTS = 6;
    /// The widest LUT that synthesis may make.
    static int max_num_inputs;

    int num_inputs = 0;
    uint64_t mask = 0;

    /// The function that is just input `input`.
    static constexpr uint64_t input_mask(int input)
    {
        constexpr uint64_t MASKS[MAX_INPUTS] = {0x5555555555555555, 0x3333333333333333, 0x0F0F0F0F0F0F0F0F,
                                                0x00FF00FF00FF00FF, 0x0000FFFF0000FFFF, 0x00000000FFFFFFFF};
        return MASKS[input];
    }
    static constexpr CDB_LUTMASK imask(int inputs, int input) { return {inputs, input_mask(input)}; }

    /// Takes the first 2^inputs bits of `value` and repeats them.
    void set_value(int inputs, uint64_t value);
    /// Parses an equation over the inputs A to F (or DATAA to DATAF) and the constants 0, 1, GND and VCC. From the
    /// tightest operator to the loosest: `!` or `~`; `&` or `*`; `$` or `^` (exclusive or); `#`, `|` or `+`.
    /// False, with the mask unchanged, for bad text and for an input beyond `num_inputs`.
    bool set_equation(std::string_view equation);

    void invert() { mask = ~mask; }
    /// The function with that input held at `level`.
    CDB_LUTMASK cofactor(int input, bool level) const;
    CDB_LUTMASK with_inverted_input(int input) const;
    bool depends_on(int input) const { return cofactor(input, false).mask != mask; }
    /// The output when input k has the level of bit k of `levels`.
    bool evaluate(unsigned levels) const { return (mask >> (~levels & 63) & 1) != 0; }

    /// One half of the mask as a function of five inputs, as extended and arithmetic cells and logic modules use it.
    CDB_LUTMASK low_half() const { return cofactor(MAX_INPUTS - 1, true); }
    CDB_LUTMASK high_half() const { return cofactor(MAX_INPUTS - 1, false); }

    bool operator==(const CDB_LUTMASK&) const = default;
};
