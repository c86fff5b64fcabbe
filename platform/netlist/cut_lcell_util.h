#pragma once

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_lutmask.h"

#include <array>
#include <vector>

constexpr INPUT_PORT lcell_data_port(int input)
{
    return static_cast<INPUT_PORT>(enum_number(INPUT_PORT::DATAA) + input);
}

/// The ports behind the five variables of one half of a mask.
using LUT_HALF_PORTS = std::array<INPUT_PORT, 5>;

/// Logic cells. Where it makes sense the questions take a logic module too.
class CUT_LCELL_UTIL {
public:
    /// Unplaced cells with the output COMBOUT. The wire and the inverter have an unconnected DATAA.
    static CDB_ATOM_NODE* create_gnd_lcell_atom(CDB_ATOM_NETLIST* netlist, HDB_INSTANCE_NAME* name);
    static CDB_ATOM_NODE* create_vcc_lcell_atom(CDB_ATOM_NETLIST* netlist, HDB_INSTANCE_NAME* name);
    static CDB_ATOM_NODE* create_wire_lcell_atom(CDB_ATOM_NETLIST* netlist, HDB_INSTANCE_NAME* name);
    static CDB_ATOM_NODE* create_inverter_lcell_atom(CDB_ATOM_NETLIST* netlist, HDB_INSTANCE_NAME* name);

    static CDB_LUTMASK get_lutmask(const CDB_ATOM_NODE* atom)
    {
        return {get_num_lut_inputs(atom), atom->get_lutmask()};
    }
    static void set_sum_lutmask(CDB_ATOM_NODE* atom, const CDB_LUTMASK& mask) { atom->set_lutmask(mask.mask); }
    /// The variables of its mask, whether it uses them or not.
    static int get_num_lut_inputs(const CDB_ATOM_NODE*) { return CDB_LUTMASK::MAX_INPUTS; }

    /// DATAG or DATAH is connected.
    static bool is_extended(const CDB_ATOM_NODE* atom);
    /// A chain input is connected, or a sum or chain output drives something.
    static bool is_arithmetic(const CDB_ATOM_NODE* atom);
    /// A carry or share link joins it to another cell.
    static bool is_atom_part_of_chain(const CDB_ATOM_NODE* atom);
    static LUT_HALF_PORTS get_low_half_ports(const CDB_ATOM_NODE* atom);
    static LUT_HALF_PORTS get_high_half_ports(const CDB_ATOM_NODE* atom);

    /// The inputs that the mask depends on and that are unconnected.
    static std::vector<INPUT_PORT> get_unconnected_lutmask_inputs(const CDB_ATOM_NODE* atom);
    static bool all_lutmask_inputs_connected(const CDB_ATOM_NODE* atom)
    {
        return get_unconnected_lutmask_inputs(atom).empty();
    }
    /// What a plain cell computes: its mask with each unconnected input held at the level that it floats to. The mask
    /// keeps such an input's part for a connection made later.
    static CDB_LUTMASK get_lutmask_of_connected_inputs(const CDB_ATOM_NODE* atom);

    /// The only driven input of a plain cell whose mask passes it on unchanged; else null. The terminal itself may be
    /// inverted.
    static CDB_ATOM_ITERM* get_wire_lut_input(const CDB_ATOM_NODE* atom);
    static bool atom_is_wire_lut(const CDB_ATOM_NODE* atom) { return get_wire_lut_input(atom) != nullptr; }

    /// The mask with which the cell would compute the same from the inverse of that input. Not for DATAH, whose
    /// inversion would also exchange inputs.
    static CDB_LUTMASK get_lutmask_with_inverted_input(const CDB_ATOM_ITERM* iterm);
};
