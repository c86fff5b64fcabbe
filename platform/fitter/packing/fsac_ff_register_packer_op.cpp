#include "platform/fitter/packing/fsac_ff_register_packer_op.h"

#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/packing/io_clock_budget.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

FSAC_FF_REGISTER_PACKER_OP_INTERFACE* l_op_interface = nullptr;

void explain(const FSAC_RP_PAIR& pair, FSAC_RP_EXPLANATION explanation)
{
    MSG_POST message(MSG_POST_TYPE::WARNING,
                     fmt::format("Register {} is not packed with {}: its I/O block has no clock to spare",
                                 pair.first->get_string_hpath(), pair.second->get_string_hpath()));
    for (MSG_POST& detail : explanation.submessages)
        message.add_msg(std::move(detail));
    message.post();
}

} // namespace

void FSAC_FF_REGISTER_PACKER_OP::set_op_interface(FSAC_FF_REGISTER_PACKER_OP_INTERFACE* op_interface)
{
    l_op_interface = op_interface;
}

void FSAC_FF_REGISTER_PACKER_OP::free_permanent_data()
{
    CCLK::release_clocks();
}

FSAC_FF_REGISTER_PACKER_OP::~FSAC_FF_REGISTER_PACKER_OP()
{
    if (m_io_packer)
        l_op_interface->delete_register_packers();
}

void FSAC_FF_REGISTER_PACKER_OP::perform_timing_analysis()
{
    if (FITCC_ENV* env = FITCC_ENV::get_env(); env->tdc_is_on())
        env->get_tdc_utility_or_create_if_necessary(TDC_REQUEST_TYPE::MUST_REFLECT_NETLIST_CHANGES,
                                                    INVOKE_MODE::ESTIMATED_DELAYS);
}

bool FSAC_FF_REGISTER_PACKER_OP::initialize_and_sweep_netlist()
{
    if (m_io_packer)
        return true;
    if (!l_op_interface) {
        msg_error("Registers cannot be packed: this fit has no fitter utilities");
        return false;
    }
    m_io_packer = l_op_interface->create_io_register_packer();
    m_ram_packer = l_op_interface->create_ram_register_packer(FITCC_ENV::get_env());
    l_op_interface->create_register_packer_legality_listeners(m_listeners);
    return true;
}

bool FSAC_FF_REGISTER_PACKER_OP::pack_registers_due_to_location_assignments()
{
    if (!initialize_and_sweep_netlist())
        return false;
    m_io_packer->pack_located_registers([this](const FSAC_RP_PAIR& pair) { return listeners_allow(pair); });
    return true;
}

bool FSAC_FF_REGISTER_PACKER_OP::pack_registers_opportunistically()
{
    if (!initialize_and_sweep_netlist())
        return false;
    m_io_packer->pack_registers_of_located_pins([this](const FSAC_RP_PAIR& pair) { return listeners_allow(pair); });
    m_ram_packer->pack_output_registers(false);
    return true;
}

bool FSAC_FF_REGISTER_PACKER_OP::pack_ram_register_aggressively()
{
    if (!initialize_and_sweep_netlist())
        return false;
    m_ram_packer->pack_output_registers(true);
    return true;
}

bool FSAC_FF_REGISTER_PACKER_OP::listeners_allow(const FSAC_RP_PAIR& pair) const
{
    for (const auto& listener : m_listeners) {
        if (FSAC_RP_EXPLANATION explanation; !listener->check_and_reserve_io_pair(pair, &explanation)) {
            explain(pair, std::move(explanation));
            return false;
        }
    }
    return true;
}
