#include "platform/timing/csu_table_timing_model.h"

#include "platform/netlist/cdb_atom_definition.h"

namespace {

constexpr PICOSECONDS LUT_TO_REGISTER = 60; // Mostly within one logic element.
constexpr PICOSECONDS WITHIN_LOGIC = 250;
constexpr PICOSECONDS TO_OR_FROM_HARD_BLOCK = 400;
constexpr PICOSECONDS TO_OR_FROM_PERIPHERY = 500;
constexpr PICOSECONDS CLOCK = 600;

bool is_logic(ATOM_TYPE type)
{
    return type == ATOM_TYPE::LCELL_COMB || type == ATOM_TYPE::LOGIC_MODULE || type == ATOM_TYPE::FF ||
           type == ATOM_TYPE::LUTRAM;
}

} // namespace

PICOSECONDS CSU_TABLE_TIMING_MODEL::get_ic_delay(const CSU_IC_TIMING_ELEMENT& element)
{
    const CDB_ATOM_DEFINITION& destination = CDB_ATOM_DEFINITION::of(element.destination);
    const CDB_INPUT_DEFINITION* input = destination.find_input_port(element.destination_port);
    if (element.source == ATOM_TYPE::PIN || element.destination == ATOM_TYPE::PIN || (input && input->is_dedicated))
        return 0;
    if (input && input->role == CDB_PORT_ROLE::CLOCK)
        return CLOCK;
    if (destination.is_periphery || CDB_ATOM_DEFINITION::of(element.source).is_periphery)
        return TO_OR_FROM_PERIPHERY;
    if (!is_logic(element.source) || !is_logic(element.destination))
        return TO_OR_FROM_HARD_BLOCK;
    const bool leaves_lut = element.source_port == OUTPUT_PORT::COMBOUT || element.source_port == OUTPUT_PORT::SUMOUT;
    return leaves_lut && element.destination_port == INPUT_PORT::D ? LUT_TO_REGISTER : WITHIN_LOGIC;
}
