#include "platform/engines/rtm/moves.h"

#include "platform/engines/rtm/registers.h"
#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/rtm_env.h"
#include "platform/netlist/cut_lcell_util.h"
#include "platform/netlist/retimed_mark.h"

#include <algorithm>
#include <bit>

namespace {

constexpr std::string_view NAME_SUFFIX = "~RTM";
constexpr int MAX_CONE_DEPTH = 4;
constexpr size_t MAX_CONE_LUTS = 12;

using LEVELS = unsigned; ///< Bit k is the level at input k of a LUT, behind any inversion.

LEVELS bit_of(const CDB_ATOM_ITERM* input)
{
    return 1U << (enum_number(input->get_port_type()) - enum_number(INPUT_PORT::DATAA));
}

std::vector<CDB_ATOM_ITERM*> driven_inputs_of(const CDB_ATOM_NODE* lut)
{
    std::vector<CDB_ATOM_ITERM*> inputs;
    std::ranges::copy_if(lut->iterms(), std::back_inserter(inputs), rtm_driver_of);
    return inputs;
}

/// The inputs that are not driven are tied, or float high.
LEVELS constant_levels_of(const CDB_ATOM_NODE* lut)
{
    LEVELS levels = 0;
    for (int input = 0; input < CDB_LUTMASK::MAX_INPUTS; ++input) {
        const CDB_ATOM_ITERM* iterm = lut->get_input_term_by_type(lcell_data_port(input));
        if (!iterm || (!rtm_driver_of(iterm) && iterm->get_signal().constant))
            levels |= 1U << input;
    }
    return levels;
}

/// Levels of the driven inputs at which the LUT gives `output`: those that differ least from `liked`, and least of all
/// in `firm`.
std::optional<LEVELS> justify(const CDB_ATOM_NODE* lut, bool output, LEVELS liked = 0, LEVELS firm = 0)
{
    LEVELS driven = 0;
    for (const CDB_ATOM_ITERM* input : driven_inputs_of(lut))
        driven |= bit_of(input);
    const LEVELS constants = constant_levels_of(lut);
    const auto misfit = [&](LEVELS levels) {
        return std::pair(std::popcount((levels ^ liked) & firm), std::popcount(levels ^ liked));
    };

    std::optional<LEVELS> best;
    for (LEVELS levels = 0; levels <= driven; ++levels) {
        if ((levels & ~driven) == 0 && CUT_LCELL_UTIL::get_lutmask(lut).evaluate(levels | constants) == output &&
            (!best || misfit(levels) < misfit(*best)))
            best = levels;
    }
    return best;
}

/// The level at the driver of a register's data input that would have given its power-up value.
bool power_up_level_before(const CDB_ATOM_NODE* reg)
{
    return rtm_powers_up_high(reg) != rtm_data_of(reg)->is_inverted();
}

CDB_ATOM_OTERM* output_of(const CDB_ATOM_NODE* atom)
{
    return atom->get_output_term_by_type(atom->is_ff() ? OUTPUT_PORT::Q : OUTPUT_PORT::COMBOUT);
}

void reconnect(CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* source, bool flip)
{
    iterm->connect_to(source);
    if (flip)
        iterm->set_invert(!iterm->is_inverted());
}

/// Connects a sink of a register to the signal that the register stores.
void bypass(CDB_ATOM_ITERM* sink)
{
    const CDB_ATOM_ITERM* data = rtm_data_of(rtm_driver_of(sink));
    reconnect(sink, data->get_source(CDB_TRAVERSE::LOCAL), data->is_inverted());
}

void remove_if_unused(CDB_ATOM_NODE* reg)
{
    if (reg->is_live() && !reg->has_fanout(CDB_TRAVERSE::LOCAL))
        reg->get_parent_netlist()->remove_node(reg);
}

void send_home(const RTM_MOVES::ATOMS& registers, RTM_REGISTER_HOME home)
{
    if (home == RTM_REGISTER_HOME::FABRIC)
        std::ranges::for_each(registers, rtm_move_into_fabric);
}

} // namespace

// Routes are left as they are: the editor keeps those that still suit, which a move of fabric registers mostly does.

CDB_ATOM_NODE* RTM_MOVES::create_register(const CDB_ATOM_NODE* namesake, const CDB_ATOM_NODE* like,
                                          bool powers_up_high) const
{
    CDB_ATOM_NODE* reg = m_env.get_atom_mod_utility()->create_atom(ATOM_TYPE::FF, namesake, NAME_SUFFIX);
    reg->create_input_term(INPUT_PORT::CLK)->copy_connection_from(*rtm_clock_of(like));
    if (powers_up_high)
        reg->set_parameter(ATOM_PARAMETER::POWERS_UP_HIGH, 1);
    m_env.copy_atom_location_constraints(like, reg);
    return reg;
}

RTM_MOVES::ATOMS RTM_MOVES::find_forward_cone(CDB_ATOM_NODE* lut) const
{
    ATOMS cone;
    const CDB_ATOM_ITERM* clock = nullptr;
    return add_to_cone(lut, 1, cone, clock) && cone.size() <= MAX_CONE_LUTS ? cone : ATOMS();
}

bool RTM_MOVES::add_to_cone(CDB_ATOM_NODE* lut, int depth, ATOMS& cone, const CDB_ATOM_ITERM*& clock) const
{
    if (std::ranges::find(cone, lut) != cone.end())
        return true;
    // A register before the data input of a LUTRAM would have to stand on that input's own site.
    if (depth > MAX_CONE_DEPTH || cone.size() >= MAX_CONE_LUTS || !m_restrictions.may_cross(lut) || !lut->has_fanin() ||
        std::ranges::any_of(rtm_fanout_of(lut), rtm_is_lutram_data))
        return false;

    for (const CDB_ATOM_ITERM* input : driven_inputs_of(lut)) {
        CDB_ATOM_NODE* driver = rtm_driver_of(input);
        if (!driver->is_ff()) {
            if (!add_to_cone(driver, depth + 1, cone, clock))
                return false;
            continue;
        }
        if (!m_restrictions.against_retiming(driver).empty())
            return false;
        clock = clock ? clock : rtm_clock_of(driver);
        if (rtm_clock_of(driver)->get_signal() != clock->get_signal())
            return false;
    }
    cone.push_back(lut);
    return true;
}

RTM_MOVES::ATOMS RTM_MOVES::move_forward(const ATOMS& cone, RTM_REGISTER_HOME home) const
{
    ATOMS registers;
    for (CDB_ATOM_NODE* lut : cone)
        registers.push_back(step_forward(lut));
    std::erase_if(registers, [](const CDB_ATOM_NODE* reg) { return !reg->is_live(); });
    send_home(registers, home);
    return registers;
}

CDB_ATOM_NODE* RTM_MOVES::step_forward(CDB_ATOM_NODE* lut) const
{
    mark_retimed(lut);
    const std::vector<CDB_ATOM_ITERM*> inputs = driven_inputs_of(lut);
    ATOMS old_registers;
    LEVELS levels = constant_levels_of(lut);
    for (const CDB_ATOM_ITERM* input : inputs) {
        old_registers.push_back(rtm_driver_of(input));
        if (rtm_powers_up_high(old_registers.back()) != input->is_inverted())
            levels |= bit_of(input);
    }

    // The fanout moves first, so that a loop through an old register closes over the new one.
    CDB_ATOM_NODE* reg = create_register(lut, old_registers.front(), CUT_LCELL_UTIL::get_lutmask(lut).evaluate(levels));
    for (CDB_ATOM_ITERM* sink : rtm_fanout_of(lut))
        sink->connect_to(output_of(reg));
    reg->create_input_term(INPUT_PORT::D)->connect_to(output_of(lut));
    std::ranges::for_each(inputs, bypass);
    std::ranges::for_each(old_registers, remove_if_unused);
    return reg;
}

bool RTM_MOVES::can_move_backward(const CDB_ATOM_NODE* reg) const
{
    const CDB_ATOM_NODE* lut = rtm_driver_of(rtm_data_of(reg));
    return lut && m_restrictions.may_cross(lut) && lut->has_fanin() && m_restrictions.against_retiming(reg).empty() &&
           justify(lut, power_up_level_before(reg));
}

/// Another register on the signal of that input, with the clock of `moved`.
CDB_ATOM_NODE* RTM_MOVES::find_register_on(const CDB_ATOM_ITERM* input, const CDB_ATOM_NODE* moved) const
{
    if (!m_may_share)
        return nullptr;
    for (const CDB_ATOM_ITERM* sink : input->get_source(CDB_TRAVERSE::LOCAL)->fanout(CDB_TRAVERSE::LOCAL)) {
        CDB_ATOM_NODE* reg = sink->get_my_node();
        if (reg->is_ff() && reg != moved && sink == rtm_data_of(reg) && !sink->is_inverted() &&
            m_restrictions.against_touching(reg).empty() && !m_restrictions.is_named_in_constraints(reg) &&
            rtm_clock_of(reg)->get_signal() == rtm_clock_of(moved)->get_signal())
            return reg;
    }
    return nullptr;
}

RTM_MOVES::ATOMS RTM_MOVES::move_backward(CDB_ATOM_NODE* reg, RTM_REGISTER_HOME home) const
{
    CDB_ATOM_NODE* lut = rtm_driver_of(rtm_data_of(reg));
    // Before it is copied: a change of the original would have to reach the copy too.
    mark_retimed(lut);
    if (output_of(lut)->has_fanout_greater_than(1, CDB_TRAVERSE::LOCAL)) {
        const CDB_ATOM_NODE* original = lut;
        lut = m_env.get_atom_mod_utility()->duplicate_atom(lut);
        m_env.copy_atom_location_constraints(original, lut);
        rtm_data_of(reg)->connect_to(output_of(lut));
    }

    const std::vector<CDB_ATOM_ITERM*> inputs = driven_inputs_of(lut);
    ATOMS registers;
    LEVELS liked = 0;
    LEVELS shareable = 0;
    for (const CDB_ATOM_ITERM* input : inputs) {
        const CDB_ATOM_NODE* present = registers.emplace_back(find_register_on(input, reg));
        shareable |= present ? bit_of(input) : 0;
        liked |= (present && rtm_powers_up_high(present)) != input->is_inverted() ? bit_of(input) : 0;
    }
    const LEVELS levels = *justify(lut, power_up_level_before(reg), liked, shareable);

    ATOMS created;
    for (size_t index = 0; index < inputs.size(); ++index) {
        CDB_ATOM_ITERM* input = inputs[index];
        const bool is_high = ((levels & bit_of(input)) != 0) != input->is_inverted();
        if (!registers[index] || rtm_powers_up_high(registers[index]) != is_high) {
            registers[index] = created.emplace_back(create_register(lut, reg, is_high));
            registers[index]->create_input_term(INPUT_PORT::D)->connect_to(input->get_source(CDB_TRAVERSE::LOCAL));
        }
        input->connect_to(output_of(registers[index]));
    }
    std::ranges::for_each(rtm_fanout_of(reg), bypass);
    remove_if_unused(reg);
    send_home(created, home);
    return registers;
}
