#include "platform/netlist/cut_lcell_util.h"

#include "platform/core/internal_error.h"
#include "platform/netlist/cdb_atom_definition.h"

#include <algorithm>

namespace {

using enum INPUT_PORT;

constexpr int SELECT_INPUT = CDB_LUTMASK::MAX_INPUTS - 1;

CDB_ATOM_NODE* create_lcell(CDB_ATOM_NETLIST* netlist, HDB_INSTANCE_NAME* name, uint64_t mask)
{
    CDB_ATOM_NODE* atom = netlist->create_node(ATOM_TYPE::LCELL_COMB, name);
    atom->set_lutmask(mask);
    atom->create_output_term(OUTPUT_PORT::COMBOUT);
    if (CUT_LCELL_UTIL::get_lutmask(atom).depends_on(0))
        atom->create_input_term(DATAA);
    return atom;
}

bool is_connected(const CDB_ATOM_NODE* atom, INPUT_PORT port)
{
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port);
    return iterm && iterm->is_connected();
}

bool floats_high(const CDB_ATOM_NODE* atom, INPUT_PORT port)
{
    const CDB_INPUT_DEFINITION* input = CDB_ATOM_DEFINITION::of(atom->get_type()).find_input_port(port);
    return input && input->floats_high;
}

bool drives(const CDB_ATOM_NODE* atom, OUTPUT_PORT port)
{
    const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port);
    return oterm && oterm->has_fanout();
}

bool has_chain_output(const CDB_ATOM_NODE* atom)
{
    return drives(atom, OUTPUT_PORT::COUT) || drives(atom, OUTPUT_PORT::SHAREOUT) || drives(atom, OUTPUT_PORT::LM_COUT);
}

void add_unconnected_inputs(const CDB_ATOM_NODE* atom, const CDB_LUTMASK& half, const LUT_HALF_PORTS& ports,
                            std::vector<INPUT_PORT>& unconnected)
{
    for (int input = 0; input < std::ssize(ports); ++input)
        if (half.depends_on(input) && !is_connected(atom, ports[input]) &&
            std::ranges::find(unconnected, ports[input]) == unconnected.end())
            unconnected.push_back(ports[input]);
}

uint64_t invert_in_half(const CDB_LUTMASK& half, const LUT_HALF_PORTS& ports, INPUT_PORT port)
{
    const auto found = std::find(ports.begin(), ports.end(), port);
    return found == ports.end() ? half.mask : half.with_inverted_input(static_cast<int>(found - ports.begin())).mask;
}

} // namespace

CDB_ATOM_NODE* CUT_LCELL_UTIL::create_gnd_lcell_atom(CDB_ATOM_NETLIST* netlist, HDB_INSTANCE_NAME* name)
{
    return create_lcell(netlist, name, 0);
}

CDB_ATOM_NODE* CUT_LCELL_UTIL::create_vcc_lcell_atom(CDB_ATOM_NETLIST* netlist, HDB_INSTANCE_NAME* name)
{
    return create_lcell(netlist, name, ~uint64_t{0});
}

CDB_ATOM_NODE* CUT_LCELL_UTIL::create_wire_lcell_atom(CDB_ATOM_NETLIST* netlist, HDB_INSTANCE_NAME* name)
{
    return create_lcell(netlist, name, CDB_LUTMASK::input_mask(0));
}

CDB_ATOM_NODE* CUT_LCELL_UTIL::create_inverter_lcell_atom(CDB_ATOM_NETLIST* netlist, HDB_INSTANCE_NAME* name)
{
    return create_lcell(netlist, name, ~CDB_LUTMASK::input_mask(0));
}

bool CUT_LCELL_UTIL::is_extended(const CDB_ATOM_NODE* atom)
{
    return is_connected(atom, DATAG) || is_connected(atom, DATAH);
}

bool CUT_LCELL_UTIL::is_arithmetic(const CDB_ATOM_NODE* atom)
{
    return is_connected(atom, CIN) || is_connected(atom, SHAREIN) || is_connected(atom, LM_CIN) ||
           drives(atom, OUTPUT_PORT::SUMOUT) || has_chain_output(atom);
}

bool CUT_LCELL_UTIL::is_atom_part_of_chain(const CDB_ATOM_NODE* atom)
{
    return atom->get_source_of(CIN) || atom->get_source_of(SHAREIN) || atom->get_source_of(LM_CIN) ||
           has_chain_output(atom);
}

LUT_HALF_PORTS CUT_LCELL_UTIL::get_low_half_ports(const CDB_ATOM_NODE* atom)
{
    if (atom->is_logic_module())
        return {LM_A, LM_B, LM_C0, LM_D0, LM_E};
    return {DATAA, DATAB, DATAC, DATAD, DATAE};
}

LUT_HALF_PORTS CUT_LCELL_UTIL::get_high_half_ports(const CDB_ATOM_NODE* atom)
{
    if (atom->is_logic_module())
        return {LM_A, LM_B, LM_C1, LM_D1, drives(atom, OUTPUT_PORT::COMBOUT) ? LM_E : LM_F};
    if (is_extended(atom))
        return {DATAA, DATAB, DATAF, DATAG, DATAE};
    return get_low_half_ports(atom);
}

std::vector<INPUT_PORT> CUT_LCELL_UTIL::get_unconnected_lutmask_inputs(const CDB_ATOM_NODE* atom)
{
    const CDB_LUTMASK mask = get_lutmask(atom);
    const bool chooses_half = atom->is_logic_module() ? drives(atom, OUTPUT_PORT::COMBOUT) : !is_arithmetic(atom);
    const INPUT_PORT select = atom->is_logic_module() ? LM_F : is_extended(atom) ? DATAH : DATAF;
    std::vector<INPUT_PORT> unconnected;
    if (chooses_half && mask.depends_on(SELECT_INPUT) && !is_connected(atom, select))
        unconnected.push_back(select);
    add_unconnected_inputs(atom, mask.low_half(), get_low_half_ports(atom), unconnected);
    add_unconnected_inputs(atom, mask.high_half(), get_high_half_ports(atom), unconnected);
    return unconnected;
}

CDB_LUTMASK CUT_LCELL_UTIL::get_lutmask_of_connected_inputs(const CDB_ATOM_NODE* atom)
{
    CDB_LUTMASK mask = get_lutmask(atom);
    for (int input = 0; input < CDB_LUTMASK::MAX_INPUTS; ++input) {
        const INPUT_PORT port = lcell_data_port(input);
        if (!is_connected(atom, port))
            mask = mask.cofactor(input, floats_high(atom, port));
    }
    return mask;
}

CDB_ATOM_ITERM* CUT_LCELL_UTIL::get_wire_lut_input(const CDB_ATOM_NODE* atom)
{
    if (!atom->is_lcell() || is_extended(atom) || is_arithmetic(atom))
        return nullptr;

    CDB_LUTMASK function = get_lutmask(atom);
    std::optional<int> driven;
    for (int input = 0; input < CDB_LUTMASK::MAX_INPUTS; ++input) {
        const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(lcell_data_port(input));
        if (!iterm || !iterm->get_source(CDB_TRAVERSE::LOCAL))
            function = function.cofactor(input, !iterm || !iterm->is_gnd());
        else if (std::exchange(driven, input))
            return nullptr;
    }
    const bool is_wire = driven && function.mask == CDB_LUTMASK::input_mask(*driven);
    return is_wire ? atom->get_input_term_by_type(lcell_data_port(*driven)) : nullptr;
}

CDB_LUTMASK CUT_LCELL_UTIL::get_lutmask_with_inverted_input(const CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    const INPUT_PORT port = iterm->get_port_type();
    MSG_ASSERT(atom->is_lcell() && port != DATAH);

    const CDB_LUTMASK mask = get_lutmask(atom);
    if (port == DATAF && !is_extended(atom))
        return is_arithmetic(atom) ? mask : mask.with_inverted_input(SELECT_INPUT);
    const uint64_t low_bits = CDB_LUTMASK::input_mask(SELECT_INPUT);
    return {mask.num_inputs, (invert_in_half(mask.low_half(), get_low_half_ports(atom), port) & low_bits) |
                                 (invert_in_half(mask.high_half(), get_high_half_ports(atom), port) & ~low_bits)};
}
