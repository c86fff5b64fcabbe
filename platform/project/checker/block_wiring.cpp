#include "platform/project/checker/block_wiring.h"

#include "platform/device/block_layout.h"
#include "platform/netlist/cdb_atom_definition.h"

#include <algorithm>

namespace {

using enum DEVICE_ELEMENT;

constexpr int MAX_INPUTS_OF_A_HALF = 5;

constexpr std::pair<INPUT_PORT, ALE_PIN> MODULE_PINS[] = {
    {INPUT_PORT::LM_A, ALE_PIN::A},   {INPUT_PORT::LM_B, ALE_PIN::B}, {INPUT_PORT::LM_C0, ALE_PIN::C0},
    {INPUT_PORT::LM_D0, ALE_PIN::D0}, {INPUT_PORT::LM_E, ALE_PIN::E}, {INPUT_PORT::LM_C1, ALE_PIN::C1},
    {INPUT_PORT::LM_D1, ALE_PIN::D1}, {INPUT_PORT::LM_F, ALE_PIN::F},
};

bool is_in_lab(const DYGR_PLACE_BLOCK& site)
{
    return site.kind == LAB_COMB || site.kind == LAB_FF;
}

/// Only of a driven input, which the netlist check has found in the table.
const CDB_INPUT_DEFINITION& definition_of(const CDB_ATOM_ITERM* iterm)
{
    return *iterm->get_definition();
}

int output_half(const CDB_ATOM_OTERM* oterm, int z)
{
    if (oterm->get_my_node()->is_logic_module())
        return 2 * lab_ale_of(z) + (oterm->get_port_type() == OUTPUT_PORT::LM_OUT1 ? 1 : 0);
    return lab_half_of(z);
}

bool is_next_in_chain(const CDB_ATOM_NODE* from, int from_z, const CDB_ATOM_NODE* to, int to_z)
{
    const int leaves = checker_fills_element(from) ? lab_half_of(from_z) | 1 : lab_half_of(from_z);
    const int enters = checker_fills_element(to) ? lab_half_of(to_z) & ~1 : lab_half_of(to_z);
    return enters == leaves + 1;
}

bool lab_joins(const CDB_ATOM_OTERM* source, int from_z, const CDB_ATOM_ITERM* sink, int to_z)
{
    if (checker_chain_of(source) != CHECKED_CHAIN::NONE)
        return checker_chain_of(source) == checker_chain_of(sink) &&
               is_next_in_chain(source->get_my_node(), from_z, sink->get_my_node(), to_z);
    if (!lab_is_register_place(to_z))
        return false;
    const int half = lab_half_of(to_z);
    switch (sink->get_port_type()) {
    case INPUT_PORT::D: return lab_is_lut_place(from_z) && output_half(source, from_z) == half;
    case INPUT_PORT::ENA: return from_z == lab_enable_fabric_place(half);
    case INPUT_PORT::SCLR: return from_z == lab_sync_clear_fabric_place(half);
    default: return false;
    }
}

bool io_cell_joins(const DYGR_PLACE_BLOCK& from, const CDB_ATOM_ITERM* sink, const DYGR_PLACE_BLOCK& to)
{
    const bool is_input =
        from.kind == INPUT_PAD_SITE && to.kind == INPUT_REGISTER_SITE && sink->is_used_as(INPUT_PORT::D);
    const bool is_output = from.kind == OUTPUT_REGISTER_SITE && to.kind == OUTPUT_PAD_SITE;
    return (is_input || is_output) && io_cell_of(from.z) == io_cell_of(to.z);
}

/// None for the data input.
std::optional<BLOCK_PIN> register_control_pin(const CDB_ATOM_ITERM* iterm)
{
    switch (iterm->get_port_type()) {
    case INPUT_PORT::CLK: return BLOCK_PIN::CLOCK;
    case INPUT_PORT::ENA: return BLOCK_PIN::ENABLE;
    case INPUT_PORT::SCLR: return BLOCK_PIN::SYNC_CLEAR;
    case INPUT_PORT::CLRN: return BLOCK_PIN::ASYNC_CLEAR;
    default: return std::nullopt;
    }
}

bool lab_pin_serves_register(const DYGR_BLOCK_PORT& pin, const CDB_ATOM_ITERM* iterm, int z)
{
    const int half = lab_half_of(z);
    if (const std::optional<BLOCK_PIN> control = register_control_pin(iterm))
        return pin.pin == *control && pin.number == half;
    if (!lab_is_fabric_place(z))
        return pin.pin == BLOCK_PIN::REGISTER_DATA && pin.number == z;
    return pin.pin == (z == lab_enable_fabric_place(half) ? BLOCK_PIN::ENABLE : BLOCK_PIN::SYNC_CLEAR) &&
           pin.number == half;
}

bool lab_pin_serves_lut(const DYGR_BLOCK_PORT& pin, const CDB_ATOM_ITERM* iterm, int z)
{
    if (pin.pin != BLOCK_PIN::LUT_INPUT || pin.number / ALE_PINS != lab_ale_of(z))
        return false;
    const auto letter = static_cast<ALE_PIN>(pin.number % ALE_PINS);
    if (iterm->get_my_node()->is_logic_module())
        return std::ranges::count(MODULE_PINS, std::pair(iterm->get_port_type(), letter)) > 0;
    const bool is_second_half = lab_half_of(z) % 2 == 1;
    return letter <= ALE_PIN::B || (letter >= ALE_PIN::C1) == is_second_half ||
           checker_fills_element(iterm->get_my_node());
}

bool lab_pin_serves(const DYGR_BLOCK_PORT& pin, const CDB_ATOM_ITERM* iterm, int z)
{
    if (iterm->get_my_node()->is_ff())
        return lab_pin_serves_register(pin, iterm, z);
    if (checker_is_lut_input(iterm))
        return lab_pin_serves_lut(pin, iterm, z);
    if (const CHECKED_CHAIN chain = checker_chain_of(iterm); chain != CHECKED_CHAIN::NONE)
        return pin.pin == BLOCK_PIN::CARRY_IN && pin.number == static_cast<int>(chain);
    if (iterm->is_used_as(INPUT_PORT::PORTADATAIN))
        return pin.pin == BLOCK_PIN::DATA_INPUT && pin.number == lab_half_of(z);
    if (iterm->is_used_as(INPUT_PORT::LUTRAM_WRITE_CLOCK))
        return pin.pin == BLOCK_PIN::CLOCK && pin.number >= mlab_clock(0);
    return pin.pin == BLOCK_PIN::DATA_INPUT && pin.number >= mlab_shared_input(0);
}

BLOCK_PIN hard_block_pin_kind(const CDB_ATOM_ITERM* iterm)
{
    if (iterm->get_my_node()->is_ff())
        return register_control_pin(iterm).value_or(BLOCK_PIN::DATA_INPUT);
    if (definition_of(iterm).is_dedicated || iterm->get_my_node()->is(ATOM_TYPE::CLK_PULSE))
        return BLOCK_PIN::DEDICATED_INPUT;
    return definition_of(iterm).role == CDB_PORT_ROLE::CLOCK ? BLOCK_PIN::CLOCK : BLOCK_PIN::DATA_INPUT;
}

} // namespace

bool checker_is_lut_input(const CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    return (atom->is_lcell() || atom->is_logic_module() || atom->is_lutram()) && iterm->get_source() &&
           definition_of(iterm).role == CDB_PORT_ROLE::COMBINATIONAL && !definition_of(iterm).is_dedicated;
}

bool checker_fills_element(const CDB_ATOM_NODE* cell)
{
    return cell->is_logic_module() || cell->test_bit(ATOM_BIT::EXTENDED_LUT) ||
           cell->get_source_of(INPUT_PORT::DATAG) || cell->get_source_of(INPUT_PORT::DATAH) ||
           std::ranges::count_if(cell->iterms(), checker_is_lut_input) > MAX_INPUTS_OF_A_HALF;
}

CHECKED_CHAIN checker_chain_of(const CDB_ATOM_ITERM* iterm)
{
    if (iterm->is_used_as(INPUT_PORT::CIN) || iterm->is_used_as(INPUT_PORT::LM_CIN))
        return CHECKED_CHAIN::CARRY;
    return iterm->is_used_as(INPUT_PORT::SHAREIN) ? CHECKED_CHAIN::SHARE : CHECKED_CHAIN::NONE;
}

CHECKED_CHAIN checker_chain_of(const CDB_ATOM_OTERM* oterm)
{
    const OUTPUT_PORT port = oterm->get_port_type();
    if (port == OUTPUT_PORT::COUT || port == OUTPUT_PORT::LM_COUT)
        return CHECKED_CHAIN::CARRY;
    return port == OUTPUT_PORT::SHAREOUT ? CHECKED_CHAIN::SHARE : CHECKED_CHAIN::NONE;
}

bool checker_is_wired_inside(const CHECKED_DESIGN& design, const CDB_ATOM_ITERM* sink)
{
    const CDB_ATOM_OTERM* source = sink->get_source();
    const DYGR_PLACE_BLOCK* from = source ? design.get_site(source->get_my_node()) : nullptr;
    const DYGR_PLACE_BLOCK* to = design.get_site(sink->get_my_node());
    if (!from || !to || from->parent != to->parent)
        return false;
    return is_in_lab(*to) ? lab_joins(source, from->z, sink, to->z) : io_cell_joins(*from, sink, *to);
}

bool checker_pin_serves(const CHECKED_DESIGN& design, GID pin, const CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    const GID location = atom->get_location_index();
    if (design.get_device().is_hipi_gid(location))
        return iterm->is_used_as(INPUT_PORT::CLK) && pin == design.get_graph().get_hipi_clock_pin(location);

    const DYGR_PLACE_BLOCK* site = design.get_site(atom);
    const std::optional<DYGR_BLOCK_PORT> port = design.get_graph().decode_block_port(pin);
    if (!site || !port || port->is_output || port->block != site->parent)
        return false;
    if (is_in_lab(*site))
        return lab_pin_serves(*port, iterm, site->z);
    const bool is_shared = atom->is_ram() && !iterm->is_used_as(INPUT_PORT::PORTADATAIN);
    return port->pin == hard_block_pin_kind(iterm) &&
           design.get_graph().get_blc_place_block_gid(pin) == (is_shared ? site->parent : location);
}

bool checker_pin_serves(const CHECKED_DESIGN& design, GID pin, const CDB_ATOM_OTERM* oterm)
{
    const CDB_ATOM_NODE* atom = oterm->get_my_node();
    const DYGR_PLACE_BLOCK* site = design.get_site(atom);
    const std::optional<DYGR_BLOCK_PORT> port = design.get_graph().decode_block_port(pin);
    if (!site || !port || !port->is_output || port->block != site->parent)
        return false;
    if (const CHECKED_CHAIN chain = checker_chain_of(oterm); chain != CHECKED_CHAIN::NONE)
        return port->pin == BLOCK_PIN::CARRY_OUT && port->number == static_cast<int>(chain);
    if (site->kind == LAB_COMB)
        return port->pin == BLOCK_PIN::LUT_OUTPUT && port->number == output_half(oterm, site->z);

    const CDB_OUTPUT_DEFINITION* output =
        CDB_ATOM_DEFINITION::of(atom->get_type()).find_output_port(oterm->get_port_type());
    const bool is_dedicated = (output && output->is_dedicated) || atom->is(ATOM_TYPE::CLK_PULSE);
    return (port->pin == BLOCK_PIN::DEDICATED_OUTPUT) == is_dedicated &&
           design.get_graph().get_blc_place_block_gid(pin) == atom->get_location_index();
}
