#include "platform/netlist/io_insertion.h"

#include "platform/netlist/cdb_atom_netlist.h"

namespace {

/// A pad or buffer: one input, one output.
struct STAGE {
    CDB_ATOM_NODE* atom;
    CDB_ATOM_ITERM* in;
    CDB_ATOM_OTERM* out;
};

STAGE create_stage(const CDB_ATOM_NODE& port, ATOM_TYPE type, const char* suffix)
{
    const HDB_INSTANCE_NAME* port_name = port.get_instance_name();
    HDB_INSTANCE_NAME* name = port_name->get_parent()->intern(port_name->get_unit_name() + suffix);
    CDB_ATOM_NODE* atom = port.get_parent_netlist()->create_node(type, name);
    return {atom, atom->create_input_term(atom->is_io_pad() ? INPUT_PORT::PADIN : INPUT_PORT::I),
            atom->create_output_term(atom->is_io_pad() ? OUTPUT_PORT::PADOUT : OUTPUT_PORT::O)};
}

void buffer_input(CDB_ATOM_NODE& port)
{
    CDB_ATOM_OTERM* net = port.create_output_term(OUTPUT_PORT::PORT_OUT);
    const STAGE pad = create_stage(port, ATOM_TYPE::IO_PAD, "~pad");
    const STAGE buffer = create_stage(port, ATOM_TYPE::IO_IBUF, "~input");
    for (CDB_ATOM_ITERM* sink : net->fanout(CDB_TRAVERSE::LOCAL))
        sink->connect_to(buffer.out);
    buffer.in->connect_to(pad.out);
    pad.in->connect_to(net);
}

void buffer_output(CDB_ATOM_NODE& port)
{
    // An input can be listed as an output too, and its pad has taken the usual name.
    const CDB_ATOM_NODE* namesake = port.get_parent_netlist()->find_port(port.get_instance_name()->get_unit_name());
    const bool is_name_taken = namesake != &port && namesake->get_instance_name() == port.get_instance_name();

    CDB_ATOM_ITERM* data = port.create_input_term(INPUT_PORT::D);
    const STAGE buffer = create_stage(port, ATOM_TYPE::IO_OBUF, "~output");
    const STAGE pad = create_stage(port, ATOM_TYPE::IO_PAD, is_name_taken ? "~output_pad" : "~pad");
    pad.atom->set_bit(ATOM_BIT::OUTPUT_PORT);
    buffer.in->copy_connection_from(*data);
    pad.in->connect_to(buffer.out);
    data->disconnect_from_source();
    data->connect_to(pad.out);
}

bool has_pad(const CDB_ATOM_NODE& port)
{
    if (port.is_output_port()) {
        const CDB_ATOM_OTERM* source = port.get_source_of(INPUT_PORT::D);
        return source && source->get_my_node()->is_io_pad();
    }
    const CDB_ATOM_OTERM* net = port.get_output_term_by_type(OUTPUT_PORT::PORT_OUT);
    const CDB_ATOM_ITERM* sink = net ? net->get_first_fanout(CDB_TRAVERSE::LOCAL) : nullptr;
    return sink && sink->get_my_node()->is_io_pad();
}

} // namespace

int cdb_insert_io_atoms(CDB_ATOM_NETLIST& top)
{
    if (!top.is_modifiable())
        return 0;
    int count = 0;
    for (CDB_ATOM_NODE* atom : top.nodes(CDB_TRAVERSE::LOCAL)) {
        if (!atom->is(ATOM_TYPE::PIN) || atom->test_bit(ATOM_BIT::VIRTUAL_IO) || has_pad(*atom))
            continue;
        (atom->is_output_port() ? buffer_output : buffer_input)(*atom);
        ++count;
    }
    return count;
}
