#include "platform/netlist/cut_ram_util.h"

#include "platform/core/text.h"
#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>

namespace {

std::string_view data_width_key(CDB_RAM_PORT_ENUM port)
{
    return port == CDB_RAM_PORT_ENUM::A ? "PORT_A_DATA_WIDTH" : "PORT_B_DATA_WIDTH";
}

bool inputs_recur(const CDB_ATOM_NODE* memory, const CDB_ATOM_NODE* other)
{
    return std::all_of(memory->iterms().begin(), memory->iterms().end(), [other](const CDB_ATOM_ITERM* iterm) {
        return iterm->is_used_as(INPUT_PORT::PORTADATAIN) ||
               iterm->get_source() == other->get_source_of(iterm->get_port_type(), iterm->get_literal_index());
    });
}

} // namespace

int CUT_RAM_UTIL::get_address_width(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM /*port*/)
{
    return static_cast<int>(atom->get_parameter(ATOM_PARAMETER::RAM_ADDRESS_WIDTH));
}

int CUT_RAM_UTIL::get_byte_enable_mask_width(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port)
{
    return port == CDB_RAM_PORT_ENUM::A && atom->get_source_of(INPUT_PORT::LUTRAM_BYTE_ENABLE) ? 1 : 0;
}

int CUT_RAM_UTIL::get_first_bit_number(const CDB_ATOM_NODE* atom)
{
    return static_cast<int>(atom->get_parameter(ATOM_PARAMETER::RAM_FIRST_BIT));
}

std::optional<int> CUT_RAM_UTIL::get_data_width_mode(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port)
{
    return gen_parse_number<int>(atom->get_metadata(data_width_key(port)));
}

void CUT_RAM_UTIL::set_data_width_mode(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, int width)
{
    atom->set_metadata(data_width_key(port), std::to_string(width));
}

bool CUT_RAM_CHECKER_ATOM_PACKAGER::all_non_datain_iterms_match(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b)
{
    return inputs_recur(a, b) && inputs_recur(b, a);
}
