#include "platform/fitter/fsac_delay_chain_util.h"

#include "platform/netlist/cdb_atom_netlist.h"

namespace {

constexpr FSAC_DELAY_CHAIN CHAINS[] = {
    {PROJECT_OPTION::INPUT_DELAY_CHAIN, ATOM_PARAMETER::INPUT_DELAY_CHAIN, false, true},
    {PROJECT_OPTION::OUTPUT_DELAY_CHAIN, ATOM_PARAMETER::OUTPUT_DELAY_CHAIN, true, true},
    {PROJECT_OPTION::OE_DELAY_CHAIN, ATOM_PARAMETER::OE_DELAY_CHAIN, true, false},
};

std::string user_mark(const FSAC_DELAY_CHAIN& chain)
{
    return "USER_" + std::string(enum_name(chain.assignment));
}

CDB_ATOM_NODE* pad_of(const CDB_ATOM_NODE* port)
{
    CDB_ATOM_NODE* neighbour = nullptr;
    if (const CDB_ATOM_OTERM* driver = port->get_source_of(INPUT_PORT::D))
        neighbour = driver->get_my_node();
    else if (const CDB_ATOM_ITERM* sink = port->get_output_term_by_type(OUTPUT_PORT::PORT_OUT)->get_first_fanout())
        neighbour = sink->get_my_node();
    return neighbour && neighbour->is_io_pad() ? neighbour : nullptr;
}

} // namespace

std::span<const FSAC_DELAY_CHAIN> FSAC_DELAY_CHAIN_UTIL_BODY::get_chains()
{
    return CHAINS;
}

std::vector<FSAC_DELAY_CHAIN_UTIL_BODY::PIN> FSAC_DELAY_CHAIN_UTIL_BODY::get_pins(const CDB_ATOM_NETLIST& top)
{
    std::vector<PIN> pins;
    for (const CDB_ATOM_NODE* atom : top.modifiable_nodes(CDB_TRAVERSE::LOCAL)) {
        if (CDB_ATOM_NODE* pad = atom->is(ATOM_TYPE::PIN) ? pad_of(atom) : nullptr)
            pins.push_back({atom, pad});
    }
    return pins;
}

bool FSAC_DELAY_CHAIN_UTIL_BODY::is_used(const CDB_ATOM_NODE* pad, const FSAC_DELAY_CHAIN& chain)
{
    return pad->test_bit(ATOM_BIT::OUTPUT_PORT) == chain.is_on_output;
}

void FSAC_DELAY_CHAIN_UTIL_BODY::set_setting(CDB_ATOM_NODE* pad, const FSAC_DELAY_CHAIN& chain, int setting)
{
    pad->set_parameter(chain.parameter, setting);
    if (chain.parameter == ATOM_PARAMETER::INPUT_DELAY_CHAIN)
        pad->set_parameter(ATOM_PARAMETER::INPUT_DELAY_CHAIN_COPY, setting);
}

void FSAC_DELAY_CHAIN_UTIL_BODY::mark_user_set(CDB_ATOM_NODE* pad, const FSAC_DELAY_CHAIN& chain)
{
    pad->set_metadata(user_mark(chain), "1");
}

bool FSAC_DELAY_CHAIN_UTIL_BODY::is_user_set(const CDB_ATOM_NODE* pad, const FSAC_DELAY_CHAIN& chain)
{
    return !pad->get_metadata(user_mark(chain)).empty();
}
