#include "platform/placement/logic_element.h"

#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>

namespace {

constexpr int SHARED_PINS = 2;
constexpr int PRIVATE_PINS = 3;
constexpr int HALF_INPUTS = SHARED_PINS + PRIVATE_PINS;
constexpr int FIRST_EXTENDED_POSITION = 6;

/// In the order of ALE_PIN, so a module's position is its pin.
constexpr std::array l_module_ports{INPUT_PORT::LM_A, INPUT_PORT::LM_B,  INPUT_PORT::LM_C0, INPUT_PORT::LM_D0,
                                    INPUT_PORT::LM_E, INPUT_PORT::LM_C1, INPUT_PORT::LM_D1, INPUT_PORT::LM_F};

using SHARED_SIGNALS = std::array<const CDB_ATOM_OTERM*, SHARED_PINS>;

int shared_pins_needed(const LUT_SIGNALS& lut)
{
    return std::max(0, lut.size() - PRIVATE_PINS);
}

/// How many signals must reach both cells over one pin.
int sharing_needed(const LUT_SIGNALS& first, const LUT_SIGNALS& second)
{
    return std::max(0, shared_pins_needed(first) + shared_pins_needed(second) - SHARED_PINS);
}

/// What the cell on `side` reads from A and B. A cell takes no more of them than it must, the first half from A up and
/// the second from B down, so that a small LUT can come and go without moving its neighbour's pins.
SHARED_SIGNALS choose_shared_signals(const LUT_SIGNALS& first, const LUT_SIGNALS& second, int side)
{
    SHARED_SIGNALS chosen{};
    const int common_count = sharing_needed(first, second);
    // A single common signal goes on the pin that both halves would have claimed.
    const int first_common = common_count == 1 ? shared_pins_needed(first) - 1 : 0;
    int taken = 0;
    for (int n = 0; n < first.size() && taken < common_count; ++n)
        if (second.contains(first[n]))
            chosen[first_common + taken++] = first[n];

    const LUT_SIGNALS& own = side == 0 ? first : second;
    const int needed = shared_pins_needed(own);
    const int first_pin = side == 0 ? 0 : SHARED_PINS - needed;
    int next = 0;
    for (int pin = first_pin; pin < first_pin + needed; ++pin)
        for (; !chosen[pin]; ++next)
            if (std::find(chosen.begin(), chosen.end(), own[next]) == chosen.end())
                chosen[pin] = own[next];
    return chosen;
}

ALE_PIN pin_in_half(const CDB_ATOM_OTERM* signal, const LUT_SIGNALS& own, const SHARED_SIGNALS& shared, int side)
{
    const auto shared_pin = [&](const CDB_ATOM_OTERM* source) {
        return static_cast<int>(std::find(shared.begin(), shared.end(), source) - shared.begin());
    };
    if (shared_pin(signal) < SHARED_PINS)
        return static_cast<ALE_PIN>(shared_pin(signal));

    // DATAC, DATAD and DATAE take the pins of their own names where they can.
    std::array<bool, PRIVATE_PINS> taken{};
    int pin = 0;
    for (int n = own.size() - 1; n >= 0; --n) {
        if (shared_pin(own[n]) < SHARED_PINS)
            continue;
        pin = (own.get_position(n) + PRIVATE_PINS - SHARED_PINS) % PRIVATE_PINS;
        while (taken[pin])
            pin = (pin + 1) % PRIVATE_PINS;
        taken[pin] = true;
        if (own[n] == signal)
            break;
    }
    return static_cast<ALE_PIN>(SHARED_PINS + side * PRIVATE_PINS + pin);
}

bool is_extended(const CDB_ATOM_NODE* cell)
{
    return cell->test_bit(ATOM_BIT::EXTENDED_LUT) || cell->get_source_of(INPUT_PORT::DATAG) ||
           cell->get_source_of(INPUT_PORT::DATAH);
}

ALE_PIN pin_in_whole_element(const CDB_ATOM_NODE* cell, int position)
{
    const bool is_select = position == HALF_INPUTS && cell->is_lcell() && !is_extended(cell);
    return is_select ? ALE_PIN::F : static_cast<ALE_PIN>(position);
}

int first_half_of(const CDB_ATOM_NODE* cell, int z)
{
    return LUT_SIGNALS(cell).takes_whole_element() ? 2 * lab_ale_of(z) : lab_half_of(z);
}

int last_half_of(const CDB_ATOM_NODE* cell, int z)
{
    return LUT_SIGNALS(cell).takes_whole_element() ? 2 * lab_ale_of(z) + 1 : lab_half_of(z);
}

} // namespace

bool lab_stands_on_lut_place(const CDB_ATOM_NODE* atom)
{
    return atom->is_lcell() || atom->is_logic_module() || atom->is_lutram();
}

std::optional<int> lut_input_position(const CDB_ATOM_ITERM* iterm)
{
    const INPUT_PORT port = iterm->get_port_type();
    if (port >= INPUT_PORT::DATAA && port <= INPUT_PORT::DATAH)
        return enum_number(port) - enum_number(INPUT_PORT::DATAA);
    if (port == INPUT_PORT::RAM_READ_ADDRESS && iterm->get_literal_index() < HALF_INPUTS)
        return iterm->get_literal_index();
    const auto found = std::find(l_module_ports.begin(), l_module_ports.end(), port);
    return found == l_module_ports.end() ? std::nullopt : std::optional<int>(found - l_module_ports.begin());
}

LUT_SIGNALS::LUT_SIGNALS(const CDB_ATOM_NODE* cell)
{
    std::array<const CDB_ATOM_OTERM*, ALE_PINS> by_position{};
    for (const CDB_ATOM_ITERM* iterm : cell->iterms())
        if (const std::optional<int> position = lut_input_position(iterm))
            by_position[*position] = iterm->get_source();

    int driven = 0;
    for (int position = 0; position < ALE_PINS; ++position) {
        if (!by_position[position])
            continue;
        ++driven;
        m_takes_whole_element |= position >= FIRST_EXTENDED_POSITION;
        if (!contains(by_position[position])) {
            m_signals[m_size] = by_position[position];
            m_positions[m_size++] = static_cast<signed char>(position);
        }
    }
    m_takes_whole_element |= driven > HALF_INPUTS || cell->is_logic_module() || cell->test_bit(ATOM_BIT::EXTENDED_LUT);
}

bool LUT_SIGNALS::contains(const CDB_ATOM_OTERM* signal) const
{
    return std::find(m_signals.begin(), m_signals.begin() + m_size, signal) != m_signals.begin() + m_size;
}

bool ale_luts_fit(const LUT_SIGNALS& first, const LUT_SIGNALS& second)
{
    if (first.takes_whole_element() || second.takes_whole_element())
        return false;
    int missing = sharing_needed(first, second);
    for (int n = 0; n < first.size() && missing > 0; ++n)
        missing -= second.contains(first[n]);
    return missing == 0;
}

ALE_PIN ale_pin_of(const CDB_ATOM_ITERM* iterm, int side, const CDB_ATOM_NODE* neighbour)
{
    const LUT_SIGNALS own(iterm->get_my_node());
    if (own.takes_whole_element())
        return pin_in_whole_element(iterm->get_my_node(), lut_input_position(iterm).value_or(0));

    // In an element that is illegal for the moment, each cell answers as if it stood alone.
    LUT_SIGNALS other;
    if (neighbour && shared_pins_needed(own) > 0)
        other = LUT_SIGNALS(neighbour);
    if (!ale_luts_fit(own, other))
        other = {};
    const SHARED_SIGNALS shared =
        side == 0 ? choose_shared_signals(own, other, side) : choose_shared_signals(other, own, side);
    return pin_in_half(iterm->get_source(), own, shared, side);
}

int lab_output_half(const CDB_ATOM_OTERM* oterm, int z)
{
    if (!oterm->get_my_node()->is_logic_module())
        return lab_half_of(z);
    return 2 * lab_ale_of(z) + (oterm->get_port_type() == OUTPUT_PORT::LM_OUT1 ? 1 : 0);
}

std::optional<int> lab_chain_of(const CDB_ATOM_ITERM* iterm)
{
    switch (iterm->get_port_type()) {
    case INPUT_PORT::CIN:
    case INPUT_PORT::LM_CIN: return 0;
    case INPUT_PORT::SHAREIN: return 1;
    default: return std::nullopt;
    }
}

std::optional<int> lab_chain_of(const CDB_ATOM_OTERM* oterm)
{
    switch (oterm->get_port_type()) {
    case OUTPUT_PORT::COUT:
    case OUTPUT_PORT::LM_COUT: return 0;
    case OUTPUT_PORT::SHAREOUT: return 1;
    default: return std::nullopt;
    }
}

bool lab_links_internally(const CDB_ATOM_OTERM* source, int source_z, const CDB_ATOM_ITERM* sink, int sink_z)
{
    if (lab_is_fabric_place(source_z)) {
        const int half = lab_half_of(sink_z);
        return lab_is_register_place(sink_z) &&
               ((sink->is_used_as(INPUT_PORT::ENA) && source_z == lab_enable_fabric_place(half)) ||
                (sink->is_used_as(INPUT_PORT::SCLR) && source_z == lab_sync_clear_fabric_place(half)));
    }
    if (!lab_is_lut_place(source_z))
        return false;
    if (const std::optional<int> chain = lab_chain_of(source))
        return lab_chain_of(sink) == chain &&
               first_half_of(sink->get_my_node(), sink_z) == last_half_of(source->get_my_node(), source_z) + 1;
    return lab_is_register_place(sink_z) && sink->is_used_as(INPUT_PORT::D) &&
           lab_output_half(source, source_z) == lab_half_of(sink_z);
}

REGISTER_CONTROLS REGISTER_CONTROLS::of(const CDB_ATOM_NODE* reg)
{
    REGISTER_CONTROLS controls;
    for (const CDB_ATOM_ITERM* iterm : reg->iterms()) {
        switch (iterm->get_port_type()) {
        case INPUT_PORT::CLK: controls.clock = iterm->get_source(); break;
        case INPUT_PORT::ENA: controls.enable = iterm->get_source(); break;
        case INPUT_PORT::SCLR: controls.sync_clear = iterm->get_source(); break;
        case INPUT_PORT::CLRN: controls.async_clear = iterm->get_source(); break;
        default: break;
        }
    }
    return controls;
}
