#include "fitter/fitx/stage/fitx_virtual_io.h"

#include "fitter/fitx/failure.h"
#include "platform/core/profiler.h"
#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_lutmask.h"

namespace {

constexpr uint64_t BUFFER_MASK = CDB_LUTMASK::imask(CDB_LUTMASK::MAX_INPUTS, 0).mask;
/// A virtual input is no buffer. Whoever reads the design must take the marked cell itself for the input.
constexpr uint64_t INPUT_MASK = 0;

CDB_ATOM_OTERM* output_of(const CDB_ATOM_NODE* atom)
{
    return atom->get_output_term_by_type(atom->is_port() ? OUTPUT_PORT::PORT_OUT : OUTPUT_PORT::COMBOUT);
}

CDB_ATOM_ITERM* input_of(const CDB_ATOM_NODE* port)
{
    return port->get_input_term_by_type(INPUT_PORT::D);
}

bool feeds_logic(const CDB_ATOM_NODE* port)
{
    return output_of(port) && output_of(port)->has_fanout();
}

bool is_fed(const CDB_ATOM_NODE* port)
{
    return input_of(port) && input_of(port)->is_connected();
}

void check_can_be_rewired(const CDB_ATOM_NODE* port)
{
    const CDB_ATOM_OTERM* driver = is_fed(port) ? input_of(port)->get_source(CDB_TRAVERSE::LOCAL) : nullptr;
    if (driver && feeds_logic(port) && driver->has_fanout_greater_than(1))
        fitx_fail("Port %s cannot become a virtual I/O: what drives it also feeds other logic",
                  port->get_string_hpath());
}

CDB_ATOM_NODE* create_cell(const CDB_ATOM_NODE* port, AMM_ATOM_MOD_UTILITY& amu, uint64_t mask, uint32_t pin_flag)
{
    CDB_ATOM_NODE* cell =
        amu.create_atom(ATOM_TYPE::LCELL_PRIMITIVE, port->get_instance_name(), port->get_parent_netlist());
    cell->set_lutmask(mask);
    cell->set_bit(ATOM_BIT::VIRTUAL_IO);
    cell->get_instance_name()->set_flag(pin_flag);
    return cell;
}

void make_virtual_input(CDB_ATOM_NODE* port, AMM_ATOM_MOD_UTILITY& amu)
{
    CDB_ATOM_NODE* cell = create_cell(port, amu, INPUT_MASK, HDB_INSTANCE_NAME_FLAG::INPUT_PIN);
    amu.move_fanouts(output_of(port), output_of(cell));
    amu.connect(output_of(port), cell, INPUT_PORT::DATAA);
}

void make_virtual_output(CDB_ATOM_NODE* port, AMM_ATOM_MOD_UTILITY& amu)
{
    CDB_ATOM_NODE* cell = create_cell(port, amu, BUFFER_MASK, HDB_INSTANCE_NAME_FLAG::OUTPUT_PIN);
    amu.transfer_connection(input_of(port), cell, INPUT_PORT::DATAA);
    amu.connect(output_of(cell), port, INPUT_PORT::D);
}

void make_virtual_bidir(CDB_ATOM_NODE* port, AMM_ATOM_MOD_UTILITY& amu)
{
    CDB_ATOM_NODE* cell = create_cell(port, amu, BUFFER_MASK, HDB_INSTANCE_NAME_FLAG::BIDIR_PIN);
    amu.move_fanouts(output_of(port), output_of(cell));
    amu.transfer_connection(input_of(port), cell, INPUT_PORT::DATAA);
}

void insert_virtual_io(CDB_ATOM_NODE* port, AMM_ATOM_MOD_UTILITY& amu)
{
    if (feeds_logic(port) && is_fed(port))
        make_virtual_bidir(port, amu);
    else if (feeds_logic(port))
        make_virtual_input(port, amu);
    else if (is_fed(port))
        make_virtual_output(port, amu);
    port->set_bit(ATOM_BIT::VIRTUAL_IO);
}

} // namespace

void fitx_insert_virtual_ios(const CDB_ATOM_NETLIST& netlist, AMM_ATOM_MOD_UTILITY& amu)
{
    const GEN_PROFILE_SCOPE scope("FITX", "FIX::insert_virtual_ios");
    std::vector<CDB_ATOM_NODE*> ports = netlist.nodes();
    std::erase_if(ports, [](const CDB_ATOM_NODE* atom) { return !atom->is_port() || fitx_is_virtual_io(atom); });
    for (const CDB_ATOM_NODE* port : ports)
        check_can_be_rewired(port);
    for (CDB_ATOM_NODE* port : ports)
        insert_virtual_io(port, amu);
}

bool fitx_is_virtual_io(const CDB_ATOM_NODE* atom)
{
    return atom->test_bit(ATOM_BIT::VIRTUAL_IO);
}
