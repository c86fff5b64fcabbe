#include "platform/timing/tdb_cell_model.h"

#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/netlist/cut_mac_unified_util.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>
#include <set>

namespace {

using ARC = TDB_EDGE::KIND;
using IN = INPUT_PORT;
using OUT = OUTPUT_PORT;

/// All at the slow hot corner.
struct CELL_DELAYS {
    PICOSECONDS through = 0;
    PICOSECONDS clock_to_output = 0;
    PICOSECONDS setup = 0;
    PICOSECONDS hold = 0;
};

// The shortest route between two registers meets hold by some tens of picoseconds.
constexpr CELL_DELAYS BLOCK_REGISTER{40, 110, 40, 170};
constexpr CELL_DELAYS FABRIC_REGISTER{0, 120, 25, 80};

constexpr std::pair<ATOM_TYPE, CELL_DELAYS> l_cell_delays[] = {
    {ATOM_TYPE::IO_PAD, {50}},
    {ATOM_TYPE::IO_IBUF, {300}},
    {ATOM_TYPE::IO_OBUF, {500}},
    {ATOM_TYPE::LUTRAM, {260, 420, 90, 90}},
    {ATOM_TYPE::RAM, {0, 780, 140, 150}},
    {ATOM_TYPE::MAC, {1900, 1500, 160, 150}},
    {ATOM_TYPE::DSP_PRIME, {0, 380, 1200, 110}},
    {ATOM_TYPE::PERIPHERY_BLOCK, {0, 260, 150, 70}},
    {ATOM_TYPE::CLKBUF, {60}},
    {ATOM_TYPE::CLOCK_GATE, {80}},
    {ATOM_TYPE::CLK_PULSE, {50}},
    {ATOM_TYPE::IOPLL, {100}},
};

/// The later inputs of a LUT enter its multiplexer tree nearer to the output.
constexpr std::pair<INPUT_PORT, PICOSECONDS> l_lut_input_delays[] = {
    {IN::DATAA, 190}, {IN::DATAB, 180}, {IN::DATAC, 150}, {IN::DATAD, 135}, {IN::DATAE, 95},  {IN::DATAF, 75},
    {IN::DATAG, 135}, {IN::DATAH, 75},  {IN::LM_A, 190},  {IN::LM_B, 180},  {IN::LM_C0, 150}, {IN::LM_C1, 150},
    {IN::LM_D0, 135}, {IN::LM_D1, 135}, {IN::LM_E, 95},   {IN::LM_F, 75},
};
constexpr PICOSECONDS CARRY_TO_CARRY = 12;
constexpr PICOSECONDS ADDER = 70;
constexpr PICOSECONDS REGISTERED_RAM_OUTPUT = 240;
constexpr PICOSECONDS IO_CHAIN_STEP = 25;
constexpr PICOSECONDS SLEW_RATE_STEP = 40;

/// By PULSE_WIDTH, on the QZ family.
constexpr std::array<PICOSECONDS, 5> HOLD_CHAIN_DELAYS{0, 100, 225, 225, 400};

/// By PULSE_WIDTH, on the KR family: how long the pulse is surely open, and how much longer than the narrowest it may
/// be.
constexpr std::array<TDB_DELAYS, 3> PULSE_OPEN{{{97, 108, 64, 72}, {125, 139, 83, 93}, {139, 155, 93, 103}}};
constexpr std::array<TDB_DELAYS, 3> PULSE_GROWTH{{{0, 0, 0, 0}, {29, 33, 18, 21}, {44, 48, 28, 31}}};

template <class KEY, class VALUE, size_t COUNT>
VALUE look_up(const std::pair<KEY, VALUE> (&table)[COUNT], KEY key)
{
    for (const auto& [row_key, value] : table)
        if (row_key == key)
            return value;
    return {};
}

const DEV_DEVICE& device()
{
    return CDB_CHIP_DB_ENTRY::get()->get_device();
}

size_t level_of(const CDB_ATOM_NODE& atom, size_t narrowest, size_t levels)
{
    const int64_t level = atom.get_parameter(ATOM_PARAMETER::PULSE_WIDTH);
    return static_cast<size_t>(std::clamp(level, static_cast<int64_t>(narrowest), static_cast<int64_t>(levels) - 1));
}

bool is_pulsed(const CDB_ATOM_NODE& atom)
{
    return CUT_ATOM_UTIL::is_hipi_marked_reg(&atom) && device().get_family_enum() == FAMILY::KR;
}

size_t narrowest_pulse()
{
    return device().has_trait(PART_TRAIT::THREE_PULSE_WIDTHS) ? 0 : 1;
}

PICOSECONDS steps(const CDB_ATOM_NODE& atom, ATOM_PARAMETER parameter)
{
    constexpr int64_t LONGEST_CHAIN = 63;
    return static_cast<PICOSECONDS>(std::clamp<int64_t>(atom.get_parameter(parameter), 0, LONGEST_CHAIN));
}

PICOSECONDS pad_chain_steps(const CDB_ATOM_NODE& pad)
{
    if (pad.test_bit(ATOM_BIT::OUTPUT_PORT))
        return steps(pad, ATOM_PARAMETER::OUTPUT_DELAY_CHAIN);
    return steps(pad, ATOM_PARAMETER::INPUT_DELAY_CHAIN) +
           steps(pad, ATOM_PARAMETER::IO_12_LANE_INPUT_DATA_DELAY_CHAIN);
}

CELL_DELAYS register_delays(const CDB_ATOM_NODE& atom)
{
    if (!CUT_ATOM_UTIL::is_hipi_marked_reg(&atom))
        return BLOCK_REGISTER;
    CELL_DELAYS delays = FABRIC_REGISTER;
    if (device().get_family_enum() == FAMILY::QZ) {
        const PICOSECONDS chain = HOLD_CHAIN_DELAYS[level_of(atom, 0, HOLD_CHAIN_DELAYS.size())];
        delays.through += chain;
        delays.clock_to_output += chain;
    }
    return delays;
}

CELL_DELAYS delays_of(const CDB_ATOM_NODE& atom)
{
    if (atom.is_ff())
        return register_delays(atom);
    CELL_DELAYS delays = look_up(l_cell_delays, atom.get_type());
    if (atom.is_io_pad())
        delays.through += IO_CHAIN_STEP * pad_chain_steps(atom);
    else if (atom.is_ram() && atom.get_parameter(ATOM_PARAMETER::RAM_OUTPUT_REGISTER) != 0)
        delays.clock_to_output = REGISTERED_RAM_OUTPUT;
    else if (atom.is_io_obuf())
        delays.through -= SLEW_RATE_STEP * std::min(steps(atom, ATOM_PARAMETER::SLEW_RATE), 2);
    return delays;
}

bool is_any(auto value, auto... choices)
{
    return ((value == choices) || ...);
}

/// None when the input does not reach the output.
std::optional<PICOSECONDS> lut_delay(INPUT_PORT input, OUTPUT_PORT output)
{
    const bool is_carry_out = is_any(output, OUT::COUT, OUT::LM_COUT);
    const bool is_added = is_carry_out || output == OUT::SUMOUT;
    if (is_any(input, IN::CIN, IN::LM_CIN, IN::SHAREIN))
        return is_added ? std::optional(is_carry_out ? CARRY_TO_CARRY : ADDER) : std::nullopt;
    if ((output == OUT::LM_OUT0 && is_any(input, IN::LM_C1, IN::LM_D1, IN::LM_F)) ||
        (output == OUT::LM_OUT1 && is_any(input, IN::LM_C0, IN::LM_D0, IN::LM_E)))
        return std::nullopt;
    return look_up(l_lut_input_delays, input) + (is_added ? ADDER : 0);
}

/// Whether a rise of the input can make the output fall and never rise. Only a clock cares.
bool lut_inverts(uint64_t mask, INPUT_PORT input)
{
    constexpr std::array<uint64_t, 6> INPUT_HIGH{0x5555555555555555, 0x3333333333333333, 0x0F0F0F0F0F0F0F0F,
                                                 0x00FF00FF00FF00FF, 0x0000FFFF0000FFFF, 0x00000000FFFFFFFF};
    const auto index = static_cast<size_t>(enum_number(input) - enum_number(IN::DATAA));
    if (index >= INPUT_HIGH.size())
        return false;
    const uint64_t when_high = mask & INPUT_HIGH[index];
    const uint64_t when_low = mask >> (1U << index) & INPUT_HIGH[index];
    return when_high != when_low && (when_high & ~when_low) == 0;
}

void describe_lut(const CDB_ATOM_NODE& atom, TDB_CELL& cell)
{
    const uint64_t mask = atom.get_lutmask();
    for (const CDB_ATOM_ITERM* input : atom.iterms()) {
        if (!input->get_source())
            continue;
        for (const CDB_ATOM_OTERM* output : atom.oterms()) {
            const bool inverts = output->get_port_type() == OUT::COMBOUT && lut_inverts(mask, input->get_port_type());
            if (const auto delay = lut_delay(input->get_port_type(), output->get_port_type()))
                cell.arcs.push_back({ARC::CELL, input->get_slot(), output->get_slot(), *delay, inverts});
        }
    }
}

void describe_port(const CDB_ATOM_NODE& atom, TDB_CELL& cell)
{
    cell.keepers = 1;
    const CDB_ATOM_ITERM* input = atom.get_input_term_by_type(IN::D);
    const CDB_ATOM_OTERM* output = atom.get_output_term_by_type(OUT::PORT_OUT);
    if (atom.is_output_port() && input && input->get_source())
        cell.arcs.push_back({ARC::CAPTURE, input->get_slot(), 0, 0});
    if (!atom.is_output_port() && output)
        cell.arcs.push_back({ARC::LAUNCH, 0, output->get_slot(), 0});
}

/// A keeper stands for the registers of one multiplier that share a clock number. The multipliers are kept apart, so
/// that one may feed the other.
class MAC_DESCRIBER {
public:
    MAC_DESCRIBER(const CDB_ATOM_NODE& mac, TDB_CELL& cell) : m_mac(mac), m_delays(delays_of(mac)), m_cell(cell) {}

    void describe()
    {
        ORIGINS scan = inputs_of({IN::DSP_SCAN_IN});
        for (m_multiplier = 0; m_multiplier < MAC::get_num_of_mult_elements(&m_mac); ++m_multiplier)
            scan = describe_multiplier(scan);
        drive(OUT::DSP_SCAN_OUT, scan);
    }

private:
    using MAC = CUT_MAC_UNIFIED_UTIL;

    /// The inputs and keepers from which a value comes without passing a register.
    struct ORIGINS {
        std::set<int> inputs;
        std::set<int> keepers;

        void add(const ORIGINS& other)
        {
            inputs.insert(other.inputs.begin(), other.inputs.end());
            keepers.insert(other.keepers.begin(), other.keepers.end());
        }
    };

    /// Answers what it passes on along the scan chain.
    ORIGINS describe_multiplier(const ORIGINS& scan)
    {
        const CUT_MULTIPLIER_PORTS& ports = CUT_MULTIPLIERS[m_multiplier];
        const bool is_first = m_multiplier == 0;
        const bool uses_scan = m_mac.get_parameter(is_first ? ATOM_PARAMETER::DSP_MULT0_USES_SCAN
                                                            : ATOM_PARAMETER::DSP_MULT1_USES_SCAN) != 0;
        const ORIGINS y =
            registered(uses_scan ? scan : inputs_of({ports.y}), MAC::get_input_port_clock(&m_mac, ports.y));
        drive(ports.y_register, y);

        ORIGINS sum = y;
        for (const auto& [port, output] : {std::pair(ports.x, ports.x_register), std::pair(ports.z, ports.z_register),
                                           std::pair(ports.select, ports.select_register)}) {
            const ORIGINS value = registered(inputs_of({port}), MAC::get_input_port_clock(&m_mac, port));
            drive(output, value);
            sum.add(value);
        }
        if (is_first)
            sum.add(inputs_of(
                {IN::DSP_CASCADE_IN, IN::DSP_ACCUMULATE, IN::DSP_LOAD_CONSTANT, IN::DSP_NEGATE, IN::DSP_SUBTRACT}));
        const ORIGINS result = registered(sum, MAC::get_output_port_clock(&m_mac));
        drive(ports.result, result);
        if (is_first)
            drive(OUT::DSP_CASCADE_OUT, result);
        ORIGINS passed_on = registered(y, MAC::get_input_port_clock(&m_mac, ports.y, 1));
        drive(ports.y_scan_register, passed_on);
        return passed_on;
    }

    ORIGINS inputs_of(std::initializer_list<IN> ports) const
    {
        ORIGINS origins;
        for (const CDB_ATOM_ITERM* input : m_mac.iterms())
            if (input->get_source() && std::find(ports.begin(), ports.end(), input->get_port_type()) != ports.end())
                origins.inputs.insert(input->get_slot());
        return origins;
    }

    ORIGINS registered(const ORIGINS& data, int clock)
    {
        if (clock == 0)
            return data;
        const int keeper = keeper_of(clock);
        for (const int input : data.inputs)
            if (m_captures.emplace(input, keeper).second)
                m_cell.arcs.push_back({ARC::CAPTURE, input, keeper, m_delays.setup});
        return {{}, {keeper}};
    }

    int keeper_of(int clock)
    {
        std::optional<int>& keeper = m_keepers[m_multiplier][clock - 1];
        if (keeper)
            return *keeper;
        keeper = m_cell.keepers++;
        if (const CDB_ATOM_ITERM* input = MAC::get_clock_iterm(&m_mac, clock); input && input->get_source())
            m_cell.arcs.push_back({ARC::CLOCK, input->get_slot(), *keeper, 0});
        if (const CDB_ATOM_ITERM* input = MAC::get_enable_iterm(&m_mac, clock); input && input->get_source())
            m_cell.arcs.push_back({ARC::CAPTURE, input->get_slot(), *keeper, m_delays.setup});
        const ARC clear_arc = MAC::has_synchronous_clears(&m_mac) ? ARC::CAPTURE : ARC::ASYNC;
        for (const int clear : inputs_of({IN::CLRN}).inputs)
            m_cell.arcs.push_back({clear_arc, clear, *keeper, m_delays.setup});
        return *keeper;
    }

    void drive(OUT port, const ORIGINS& origins)
    {
        for (const CDB_ATOM_OTERM* output : m_mac.oterms()) {
            if (output->get_port_type() != port)
                continue;
            for (const int input : origins.inputs)
                m_cell.arcs.push_back({ARC::CELL, input, output->get_slot(), m_delays.through});
            for (const int keeper : origins.keepers)
                m_cell.arcs.push_back({ARC::LAUNCH, keeper, output->get_slot(), m_delays.clock_to_output});
        }
    }

    const CDB_ATOM_NODE& m_mac;
    CELL_DELAYS m_delays;
    TDB_CELL& m_cell;
    int m_multiplier = 0;
    std::optional<int> m_keepers[std::size(CUT_MULTIPLIERS)][MAC::CLOCKS];
    std::set<std::pair<int, int>> m_captures;
};

/// Every other kind follows from the roles of its ports, and has at most one keeper.
class ROLE_DESCRIBER {
public:
    ROLE_DESCRIBER(const CDB_ATOM_NODE& atom, TDB_CELL& cell)
        : m_atom(atom), m_definition(CDB_ATOM_DEFINITION::of(atom.get_type())), m_delays(delays_of(atom)), m_cell(cell)
    {
    }

    void describe()
    {
        const CDB_ATOM_ITERM* clock = find_clock();
        if (m_definition.passes_clock) {
            if (clock)
                add_to_outputs(ARC::CELL, clock->get_slot(), m_delays.through);
            return;
        }
        const bool is_bypassed = m_atom.is_ff() && m_atom.get_parameter(ATOM_PARAMETER::BYPASS) != 0;
        // With an enable, the next state of a bypassed register still depends on its state.
        const bool has_state = is_bypassed ? m_atom.get_source_of(IN::ENA) != nullptr : clock || m_atom.is_ff();
        if (has_state)
            add_keeper(clock);
        for (const CDB_ATOM_ITERM* input : m_atom.iterms())
            if (input->get_source())
                add_input(*input, is_bypassed, has_state);
    }

private:
    CDB_PORT_ROLE role_of(const CDB_ATOM_ITERM& input) const
    {
        const CDB_INPUT_DEFINITION* port = m_definition.find_input_port(input.get_port_type());
        return port ? port->role : CDB_PORT_ROLE::CONTROL;
    }

    /// The driven clock input that comes first in the kind's own order.
    const CDB_ATOM_ITERM* find_clock() const
    {
        const CDB_ATOM_ITERM* first = nullptr;
        for (const CDB_ATOM_ITERM* input : m_atom.iterms()) {
            if (input->get_source() && role_of(*input) == CDB_PORT_ROLE::CLOCK &&
                (!first || CDB_ATOM_LOGICAL_PORT(input) < CDB_ATOM_LOGICAL_PORT(first)))
                first = input;
        }
        return first;
    }

    void add_to_outputs(ARC kind, int from, PICOSECONDS delay)
    {
        for (const CDB_ATOM_OTERM* output : m_atom.oterms())
            m_cell.arcs.push_back({kind, from, output->get_slot(), delay});
    }

    void add_keeper(const CDB_ATOM_ITERM* clock)
    {
        m_keeper = m_cell.keepers++;
        if (clock)
            m_cell.arcs.push_back({ARC::CLOCK, clock->get_slot(), m_keeper, 0});
        add_to_outputs(ARC::LAUNCH, m_keeper, m_delays.clock_to_output);
    }

    void add_input(const CDB_ATOM_ITERM& input, bool is_bypassed, bool has_state)
    {
        const CDB_PORT_ROLE role = role_of(input);
        const bool is_data = role == CDB_PORT_ROLE::CAPTURED || role == CDB_PORT_ROLE::CONTROL;
        if (role == CDB_PORT_ROLE::COMBINATIONAL || (is_data && is_bypassed))
            add_to_outputs(ARC::CELL, input.get_slot(), m_delays.through);
        if (has_state && (is_data || role == CDB_PORT_ROLE::ASYNC_CLEAR))
            m_cell.arcs.push_back({is_data ? ARC::CAPTURE : ARC::ASYNC, input.get_slot(), m_keeper, m_delays.setup});
    }

    const CDB_ATOM_NODE& m_atom;
    const CDB_ATOM_DEFINITION& m_definition;
    CELL_DELAYS m_delays;
    int m_keeper = 0;
    TDB_CELL& m_cell;
};

TDB_DELAYS scale(PICOSECONDS slow_hot, PICOSECONDS (FDI_TIMING_MODEL::*to_corner)(PICOSECONDS) const)
{
    TDB_DELAYS delays{};
    for (const TDB_CORNER corner : TDB_CORNERS)
        delays[index_of(corner)] = (FDI_TIMING_MODEL::get_timing_model(corner).*to_corner)(slow_hot);
    return delays;
}

} // namespace

void tdb_describe_cell(const CDB_ATOM_NODE& atom, TDB_CELL& cell)
{
    cell.keepers = 0;
    cell.arcs.clear();
    if (atom.is_lcell() || atom.is_logic_module()) {
        describe_lut(atom, cell);
    } else if (atom.is_port()) {
        describe_port(atom, cell);
    } else if (atom.is_mac()) {
        MAC_DESCRIBER(atom, cell).describe();
    } else {
        ROLE_DESCRIBER(atom, cell).describe();
    }
}

PICOSECONDS tdb_lut_input_delay(INPUT_PORT input)
{
    return look_up(l_lut_input_delays, input);
}

TDB_DELAYS tdb_hold_time(const CDB_ATOM_NODE& atom)
{
    TDB_DELAYS hold = tdb_scale_cell_delay(delays_of(atom).hold);
    if (is_pulsed(atom)) {
        const size_t narrowest = narrowest_pulse();
        const TDB_DELAYS& growth = PULSE_GROWTH[level_of(atom, narrowest, PULSE_GROWTH.size())];
        for (size_t corner = 0; corner < hold.size(); ++corner)
            hold[corner] += growth[corner] - PULSE_GROWTH[narrowest][corner];
    }
    return hold;
}

TDB_DELAYS tdb_max_borrow(const CDB_ATOM_NODE& atom)
{
    const bool can_borrow = is_pulsed(atom) && atom.get_parameter(ATOM_PARAMETER::BYPASS) == 0;
    return can_borrow ? PULSE_OPEN[level_of(atom, narrowest_pulse(), PULSE_OPEN.size())] : TDB_DELAYS{};
}

TDB_DELAYS tdb_scale_cell_delay(PICOSECONDS slow_hot)
{
    return scale(slow_hot, &FDI_TIMING_MODEL::scale_cell);
}

TDB_DELAYS tdb_scale_wire_delay(PICOSECONDS slow_hot)
{
    return scale(slow_hot, &FDI_TIMING_MODEL::scale_wire);
}

ATOM_PARAMETER tdb_pll_chain_delay_parameter(TDB_CORNER corner)
{
    constexpr PER_CORNER<ATOM_PARAMETER> PARAMETERS{
        ATOM_PARAMETER::PLL_CHAIN_DELAY_SLOW_HOT, ATOM_PARAMETER::PLL_CHAIN_DELAY_SLOW_COLD,
        ATOM_PARAMETER::PLL_CHAIN_DELAY_FAST_HOT, ATOM_PARAMETER::PLL_CHAIN_DELAY_FAST_COLD};
    return PARAMETERS[index_of(corner)];
}

TDB_DELAYS tdb_arc_delays(const CDB_ATOM_NODE& atom, const TDB_ARC& arc)
{
    TDB_DELAYS delays = tdb_scale_cell_delay(arc.delay);
    if (atom.is(ATOM_TYPE::IOPLL)) {
        for (const TDB_CORNER corner : TDB_CORNERS)
            delays[index_of(corner)] +=
                static_cast<PICOSECONDS>(atom.get_parameter(tdb_pll_chain_delay_parameter(corner)));
    }
    return delays;
}
