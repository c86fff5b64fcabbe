#include "platform/netlist/cut_lut_function.h"

#include "platform/netlist/cut_lcell_util.h"

#include <algorithm>

namespace {

constexpr uint64_t ALWAYS = ~uint64_t{0};

/// The function that is just `signal`, which joins the inputs if it is new.
uint64_t variable_for(std::vector<CDB_ATOM_OTERM*>& inputs, CDB_ATOM_OTERM* signal)
{
    const auto position = static_cast<size_t>(std::ranges::find(inputs, signal) - inputs.begin());
    if (position == inputs.size())
        inputs.push_back(signal);
    return CDB_LUTMASK::input_mask(static_cast<int>(position));
}

} // namespace

uint64_t cdb_compose_lutmask(uint64_t mask, std::span<const uint64_t> inputs)
{
    if (inputs.empty() || mask == 0 || mask == ALWAYS)
        return (mask & 1) != 0 ? ALWAYS : 0;
    const CDB_LUTMASK function{CDB_LUTMASK::MAX_INPUTS, mask};
    const int last = static_cast<int>(inputs.size()) - 1;
    const std::span<const uint64_t> earlier = inputs.first(inputs.size() - 1);
    return (inputs.back() & cdb_compose_lutmask(function.cofactor(last, true).mask, earlier)) |
           (~inputs.back() & cdb_compose_lutmask(function.cofactor(last, false).mask, earlier));
}

std::optional<CUT_LUT_FUNCTION> CUT_LUT_FUNCTION::of(const CDB_ATOM_NODE* atom)
{
    const CDB_ATOM_OTERM* output = atom->is_lcell() ? atom->get_single_oterm() : nullptr;
    if (!output || output->get_port_type() != OUTPUT_PORT::COMBOUT || CUT_LCELL_UTIL::is_extended(atom) ||
        CUT_LCELL_UTIL::is_arithmetic(atom))
        return std::nullopt;

    CUT_LUT_FUNCTION function;
    std::array<uint64_t, CDB_LUTMASK::MAX_INPUTS> seen{};
    for (int input = 0; input < CDB_LUTMASK::MAX_INPUTS; ++input) {
        const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(lcell_data_port(input));
        if (CDB_ATOM_OTERM* source = iterm ? iterm->get_source(CDB_TRAVERSE::LOCAL) : nullptr)
            seen[input] = variable_for(function.inputs, source) ^ (iterm->is_inverted() ? ALWAYS : 0);
        else
            seen[input] = iterm && iterm->is_gnd() ? 0 : ALWAYS;
        // What a boundary passes on when nothing feeds it depends on the terminal that reads it.
        if (iterm && iterm->get_source(CDB_TRAVERSE::LOCAL) && !iterm->get_source())
            return std::nullopt;
    }
    function.mask = cdb_compose_lutmask(atom->get_lutmask(), seen);
    function.drop_idle_inputs();
    return function;
}

uint64_t CUT_LUT_FUNCTION::mask_over(std::span<CDB_ATOM_OTERM* const> order) const
{
    std::vector<uint64_t> variables;
    for (const CDB_ATOM_OTERM* input : inputs)
        variables.push_back(CDB_LUTMASK::input_mask(static_cast<int>(std::ranges::find(order, input) - order.begin())));
    return cdb_compose_lutmask(mask, variables);
}

std::optional<CUT_LUT_FUNCTION> CUT_LUT_FUNCTION::absorbing(const CDB_ATOM_OTERM* signal,
                                                            const CUT_LUT_FUNCTION& driver) const
{
    CUT_LUT_FUNCTION merged;
    std::ranges::remove_copy(inputs, std::back_inserter(merged.inputs), signal);
    for (CDB_ATOM_OTERM* input : driver.inputs)
        if (std::ranges::find(merged.inputs, input) == merged.inputs.end())
            merged.inputs.push_back(input);
    if (merged.inputs.size() > CDB_LUTMASK::MAX_INPUTS)
        return std::nullopt;

    std::vector<uint64_t> seen;
    for (CDB_ATOM_OTERM* input : inputs)
        seen.push_back(input == signal ? driver.mask_over(merged.inputs) : variable_for(merged.inputs, input));
    merged.mask = cdb_compose_lutmask(mask, seen);
    merged.drop_idle_inputs();
    return merged;
}

bool CUT_LUT_FUNCTION::write_to(CDB_ATOM_NODE* cell) const
{
    bool changed = cell->get_lutmask() != mask;
    if (changed)
        cell->set_lutmask(mask);
    for (int input = 0; input < CDB_LUTMASK::MAX_INPUTS; ++input) {
        CDB_ATOM_OTERM* wanted = static_cast<size_t>(input) < inputs.size() ? inputs[input] : nullptr;
        CDB_ATOM_ITERM* iterm = cell->get_input_term_by_type(lcell_data_port(input));
        if (iterm ? iterm->get_source(CDB_TRAVERSE::LOCAL) == wanted && !iterm->is_inverted() : !wanted)
            continue;
        changed = true;
        if (iterm)
            iterm->disconnect_from_source();
        if (wanted)
            cell->create_input_term(lcell_data_port(input))->connect_to(wanted);
    }
    return changed;
}

void CUT_LUT_FUNCTION::drop_idle_inputs()
{
    const CDB_LUTMASK function{CDB_LUTMASK::MAX_INPUTS, mask};
    std::vector<CDB_ATOM_OTERM*> needed;
    std::vector<uint64_t> seen;
    for (size_t input = 0; input < inputs.size(); ++input)
        seen.push_back(function.depends_on(static_cast<int>(input)) ? variable_for(needed, inputs[input]) : 0);
    mask = cdb_compose_lutmask(mask, seen);
    inputs = std::move(needed);
}
