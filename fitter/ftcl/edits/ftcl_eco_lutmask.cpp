// Edits of a LUT's mask, and the rotations of its inputs that keep its function.

#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "platform/core/profiler.h"
#include "platform/netlist/cut_lcell_util.h"

#include <algorithm>
#include <array>

namespace {

constexpr uint64_t LOW_HALF = 0x00000000FFFFFFFF;
constexpr uint64_t HIGH_HALF = ~LOW_HALF;
constexpr uint64_t BOTH_HALVES = ~uint64_t{0};

/// Exchanges two variables, in those parts of the mask that `halves` selects.
uint64_t ftcl_eco_lut_mask_swap_inputs(uint64_t mask, int a, int b, uint64_t halves = BOTH_HALVES)
{
    const uint64_t a_false = ~CDB_LUTMASK::input_mask(a);
    const uint64_t b_false = ~CDB_LUTMASK::input_mask(b);
    const uint64_t swapped = (mask & ~(a_false ^ b_false)) | ((mask & ~a_false) << (1 << a) & b_false) >> (1 << b) |
                             ((mask & a_false) >> (1 << a) & ~b_false) << (1 << b);
    return (swapped & halves) | (mask & ~halves);
}

CDB_ATOM_ITERM* input_in_use(const CDB_ATOM_NODE* node, INPUT_PORT port)
{
    CDB_ATOM_ITERM* iterm = node->get_input_term_by_type(port);
    return iterm && iterm->is_connected() ? iterm : nullptr;
}

/// What an input is connected to, to be given to another input.
class INPUT_SIGNAL {
public:
    INPUT_SIGNAL(const CDB_ATOM_NODE* node, INPUT_PORT port)
    {
        if (const CDB_ATOM_ITERM* iterm = input_in_use(node, port)) {
            m_source = iterm->get_source(CDB_TRAVERSE::LOCAL);
            m_tie = iterm->is_vcc() ? CONNECT_STATE::VCC : iterm->is_gnd() ? CONNECT_STATE::GND : m_tie;
            m_is_inverted = iterm->is_inverted();
            m_is_global = iterm->is_global();
        }
    }

    void give_to(CDB_ATOM_NODE* node, INPUT_PORT port) const
    {
        VCM& vcm = FTCL_ECO_CONTEXT::get().vcm;
        CDB_ATOM_ITERM* iterm = node->create_input_term(port);
        vcm.disconnect(iterm, true);
        if (m_source)
            vcm.connect(m_source, iterm, m_is_inverted, m_is_global);
        else
            iterm->disconnect_from_source(m_tie);
    }

private:
    CDB_ATOM_OTERM* m_source = nullptr;
    CONNECT_STATE m_tie = CONNECT_STATE::UNCONNECTED;
    bool m_is_inverted = false;
    bool m_is_global = false;
};

/// Exchanges the signals of two inputs, each of which may be a pair of ports that carry one signal.
bool exchange_signals(CDB_ATOM_NODE* node, const std::vector<INPUT_PORT>& from, const std::vector<INPUT_PORT>& to)
{
    if (const CDB_ATOM_ITERM* target = input_in_use(node, to.front());
        target && !ftcl_eco_is_routing_modifiable(target))
        return ftcl_eco_refuse("Routing is read-only");
    const INPUT_SIGNAL moved(node, from.front());
    const INPUT_SIGNAL displaced(node, to.front());
    for (INPUT_PORT port : to)
        moved.give_to(node, port);
    for (INPUT_PORT port : from)
        displaced.give_to(node, port);
    return true;
}

/// The input that a rotation starts from, if it is a connected one of a modifiable node of that kind.
CDB_ATOM_ITERM* rotation_operand(const std::string& name, ATOM_TYPE kind, std::string_view wrong_kind)
{
    CDB_ATOM_ITERM* iterm = ftcl_eco_find_iterm(name, false);
    if (!iterm || !iterm->is_connected())
        ftcl_eco_note_refusal(stl_sprintf("Failed to find connected iterm: %s", name));
    else if (!iterm->get_my_node()->is(kind))
        ftcl_eco_note_refusal(std::string(wrong_kind));
    else if (!iterm->get_my_node()->is_modifiable())
        ftcl_eco_note_refusal("Node is read-only");
    else if (!ftcl_eco_is_routing_modifiable(iterm))
        ftcl_eco_note_refusal("Routing is read-only");
    else
        return iterm;
    return nullptr;
}

// LUTs

/// An input of a LUT, and where it is a variable of the mask once the LUT is extended.
struct LUT_INPUT {
    INPUT_PORT port;
    int extended_variable;
    uint64_t extended_halves;
};

constexpr std::array<LUT_INPUT, 8> LUT_INPUTS{{
    {INPUT_PORT::DATAA, 0, BOTH_HALVES},
    {INPUT_PORT::DATAB, 1, BOTH_HALVES},
    {INPUT_PORT::DATAC, 2, LOW_HALF},
    {INPUT_PORT::DATAD, 3, LOW_HALF},
    {INPUT_PORT::DATAE, 4, BOTH_HALVES},
    {INPUT_PORT::DATAF, 2, HIGH_HALF},
    {INPUT_PORT::DATAG, 3, HIGH_HALF},
    {INPUT_PORT::DATAH, 5, 0},
}};

std::optional<int> ftcl_eco_lut_port_index(std::optional<INPUT_PORT> port)
{
    const auto* found = std::ranges::find(LUT_INPUTS, port, &LUT_INPUT::port);
    return found == LUT_INPUTS.end() ? std::nullopt : std::optional(static_cast<int>(found - LUT_INPUTS.begin()));
}

bool ftcl_eco_vcm_invert_lutmask(ATCL_ARGS& args)
{
    const std::string& name = ftcl_eco_arg(args, 1);
    ftcl_debug_print("invert_lutmask( %s )", name);
    CDB_ATOM_NODE* node = ftcl_eco_modifiable_node_operand(name);
    if (!node)
        return false;
    if (!node->is_lcell() && !node->is_logic_module())
        return ftcl_eco_refuse("Node %s is not a LUT or logic module", name);
    FTCL_ECO_CONTEXT::get().vcm.set_lutmask(node, ~node->get_lutmask());
    return true;
}

bool ftcl_eco_vcm_invert_lutmask_input(ATCL_ARGS& args)
{
    ftcl_debug_print("invert_lutmask_input( %s )", ftcl_eco_arg(args, 1));
    const CDB_ATOM_ITERM* iterm = ftcl_eco_iterm_operand(ftcl_eco_arg(args, 1));
    if (!iterm)
        return false;
    CDB_ATOM_NODE* lut = iterm->get_my_node();
    if (!lut->is_modifiable())
        return ftcl_eco_refuse("Node is read-only");
    if (!lut->is_lcell())
        return ftcl_eco_refuse("Node is not a LUT");
    if (iterm->is_used_as(INPUT_PORT::DATAH))
        return ftcl_eco_refuse("Cannot invert data-h of an extended LUT");
    if (!ftcl_eco_lut_port_index(iterm->get_port_type()))
        return ftcl_eco_refuse("Port not supported");
    FTCL_ECO_CONTEXT::get().vcm.set_lutmask(lut, CUT_LCELL_UTIL::get_lutmask_with_inverted_input(iterm).mask);
    return true;
}

bool ftcl_eco_vcm_rotate_lut_input(ATCL_ARGS& args)
{
    GEN_PROFILE_SCOPE scope("FTCL", "rotate_lut_input", "ECO");
    ftcl_debug_print("rotate_lut_input( %s, %s )", ftcl_eco_arg(args, 1), ftcl_eco_arg(args, 2));
    const CDB_ATOM_ITERM* iterm = rotation_operand(ftcl_eco_arg(args, 1), ATOM_TYPE::LCELL_COMB, "Not a LUT iterm");
    if (!iterm)
        return false;
    CDB_ATOM_NODE* lut = iterm->get_my_node();
    if (CUT_LCELL_UTIL::is_arithmetic(lut))
        return ftcl_eco_refuse("Arithmetic LUT rotation not supported (yet)");

    const std::optional<int> from = ftcl_eco_lut_port_index(iterm->get_port_type());
    const std::optional<int> to = ftcl_eco_lut_port_index(enum_from_name<INPUT_PORT>(ftcl_eco_arg(args, 2)));
    const bool extended = CUT_LCELL_UTIL::is_extended(lut);
    if (!from || !to)
        return ftcl_eco_refuse("Port not supported");
    if (!extended && *to >= CDB_LUTMASK::MAX_INPUTS)
        return ftcl_eco_refuse("Rotating into extended port is not supported");
    if (from == to)
        return true;

    // In an extended LUT two inputs can change places only if they serve the same halves.
    const LUT_INPUT& source = LUT_INPUTS[*from];
    const LUT_INPUT& target = LUT_INPUTS[*to];
    if (extended &&
        (source.extended_halves != target.extended_halves || (*to < *from && !input_in_use(lut, target.port))))
        return ftcl_eco_refuse("This extended LUT rotation is not supported");
    if (!exchange_signals(lut, {source.port}, {target.port}))
        return false;
    const uint64_t mask = lut->get_lutmask();
    FTCL_ECO_CONTEXT::get().vcm.set_lutmask(
        lut, extended ? ftcl_eco_lut_mask_swap_inputs(mask, source.extended_variable, target.extended_variable,
                                                      source.extended_halves)
                      : ftcl_eco_lut_mask_swap_inputs(mask, *from, *to));
    return true;
}

// Logic modules

struct MODULE_INPUT {
    std::string_view name;
    INPUT_PORT port;
    int variable;
    uint64_t halves;
    /// Its variable while the module is one six-input LUT.
    int six_lut_variable;
};

constexpr MODULE_INPUT MODULE_INPUTS[] = {
    {"A", INPUT_PORT::LM_A, 0, BOTH_HALVES, 0}, {"B", INPUT_PORT::LM_B, 1, BOTH_HALVES, 1},
    {"C0", INPUT_PORT::LM_C0, 2, LOW_HALF, 2},  {"C1", INPUT_PORT::LM_C1, 2, HIGH_HALF, 2},
    {"D0", INPUT_PORT::LM_D0, 3, LOW_HALF, 3},  {"D1", INPUT_PORT::LM_D1, 3, HIGH_HALF, 3},
    {"E", INPUT_PORT::LM_E, 4, LOW_HALF, 4},    {"F", INPUT_PORT::LM_F, 4, HIGH_HALF, 5},
};

bool carry_one_signal(const CDB_ATOM_NODE* module, INPUT_PORT first, INPUT_PORT second)
{
    const CDB_ATOM_ITERM* a = input_in_use(module, first);
    const CDB_ATOM_ITERM* b = input_in_use(module, second);
    return a && b && a->get_signal() == b->get_signal();
}

bool ftcl_eco_is_6lut_lm(const CDB_ATOM_NODE* module)
{
    if (!carry_one_signal(module, INPUT_PORT::LM_C0, INPUT_PORT::LM_C1))
        return ftcl_eco_refuse("C0 port does not match C1 port, not a 6-lut LM");
    if (!carry_one_signal(module, INPUT_PORT::LM_D0, INPUT_PORT::LM_D1))
        return ftcl_eco_refuse("D0 port does not match D1 port, not a 6-lut LM");
    return true;
}

bool rotate_six_lut_variables(CDB_ATOM_NODE* module, int from, int to)
{
    const auto ports_of = [](int variable) {
        std::vector<INPUT_PORT> ports;
        for (const MODULE_INPUT& input : MODULE_INPUTS) {
            if (input.six_lut_variable == variable)
                ports.push_back(input.port);
        }
        return ports;
    };
    if (from == to)
        return true;
    if (!exchange_signals(module, ports_of(from), ports_of(to)))
        return false;
    FTCL_ECO_CONTEXT::get().vcm.set_lutmask(module, ftcl_eco_lut_mask_swap_inputs(module->get_lutmask(), from, to));
    return true;
}

bool ftcl_eco_vcm_rotate_lm_input(ATCL_ARGS& args)
{
    GEN_PROFILE_SCOPE scope("FTCL", "rotate_lm_input", "ECO");
    ftcl_debug_print("rotate_lm_input( %s, %s )", ftcl_eco_arg(args, 1), ftcl_eco_arg(args, 2));
    const CDB_ATOM_ITERM* iterm = rotation_operand(ftcl_eco_arg(args, 1), ATOM_TYPE::LOGIC_MODULE, "Not an LM iterm");
    if (!iterm)
        return false;
    CDB_ATOM_NODE* module = iterm->get_my_node();
    const auto* source = std::ranges::find(MODULE_INPUTS, iterm->get_port_type(), &MODULE_INPUT::port);
    const auto* target = std::ranges::find(MODULE_INPUTS, ftcl_eco_arg(args, 2), &MODULE_INPUT::name);
    if (source == std::end(MODULE_INPUTS) || target == std::end(MODULE_INPUTS))
        return ftcl_eco_refuse("Port not supported");
    if (source == target)
        return true;
    if (ftcl_eco_arg(args, 3) == "6lut")
        return ftcl_eco_is_6lut_lm(module) &&
               rotate_six_lut_variables(module, source->six_lut_variable, target->six_lut_variable);

    if (source->halves != target->halves)
        return ftcl_eco_refuse(
            "Rotating between different 4-luts or between shared and non-shared inputs is not supported");
    if (!exchange_signals(module, {source->port}, {target->port}))
        return false;
    FTCL_ECO_CONTEXT::get().vcm.set_lutmask(
        module,
        ftcl_eco_lut_mask_swap_inputs(module->get_lutmask(), source->variable, target->variable, source->halves));
    return true;
}

const FTCL_ECO_SUBCOMMANDS l_subcommands{
    {"invert_lutmask", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_invert_lutmask},
    {"invert_lutmask_input", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_invert_lutmask_input},
    {"rotate_lut_input", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_rotate_lut_input},
    {"rotate_lm_input", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_rotate_lm_input},
};

} // namespace
