#pragma once

#include "platform/netlist/cdb_lutmask.h"

#include <optional>
#include <span>
#include <vector>

class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;

/// The function `mask` with the function `inputs[k]` in place of each input k.
uint64_t cdb_compose_lutmask(uint64_t mask, std::span<const uint64_t> inputs);

/// What a plain logic cell computes, apart from its terminals: ties and inversions are folded into the mask, and it
/// depends on each of its inputs, which all differ.
struct CUT_LUT_FUNCTION {
    /// Local sources, so a partition's boundary is never looked through.
    std::vector<CDB_ATOM_OTERM*> inputs;
    uint64_t mask = 0;

    /// None unless the atom is a logic cell with the one output COMBOUT that is neither extended nor arithmetic.
    static std::optional<CUT_LUT_FUNCTION> of(const CDB_ATOM_NODE* atom);

    bool is_wire() const { return inputs.size() == 1 && mask == CDB_LUTMASK::input_mask(0); }
    bool is_wire_or_inverter() const { return inputs.size() == 1; }

    /// The same function over these inputs, which must include its own.
    uint64_t mask_over(std::span<CDB_ATOM_OTERM* const> order) const;
    /// With `driver` in place of the input `signal`; none when that takes more inputs than a LUT has.
    std::optional<CUT_LUT_FUNCTION> absorbing(const CDB_ATOM_OTERM* signal, const CUT_LUT_FUNCTION& driver) const;

    /// Gives a cell this function, from DATAA on. Terminals that are right already are left alone. Tells whether
    /// anything changed.
    bool write_to(CDB_ATOM_NODE* cell) const;

private:
    void drop_idle_inputs();
};
