#include "fitter/fdrgn/delay_chains/fdrgn_delay_chain_op.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/messages.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/device/dev_device.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/fsac_delay_chain_util.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/assignments.h"

using UTIL = FSAC_DELAY_CHAIN_UTIL_BODY;

namespace {

const bool l_enable_p10_io_delay_chain = cfg_is_on("enable_p10_io_delay_chain", true);

} // namespace

FDRGN_DELAY_CHAIN_OP::FDRGN_DELAY_CHAIN_OP(FITCC_ENV* env)
    : m_env(env),
      m_auto_pll_delay_chain(cfg_is_on("fdrgn_auto_pll_delay_chain")),
      m_auto_pll_phase_shift(cfg_is_on("fdrgn_auto_pll_phase_shift")),
      m_print_debug(cfg_is_on("fdrgn_print_auto_delay_chain_debug_msg"))
{
}

bool FDRGN_DELAY_CHAIN_OP::work(DELAY_CHAIN_STEP step)
{
    if (m_env->get_base_family_code() == FAMILY::KR && !l_enable_p10_io_delay_chain)
        return true;
    const GEN_PROFILE_SCOPE scope("FDRGN", "Delay Chain Operations");
    const bool ok = run_step(step);
    m_messages.post();
    fdrgn_debug_print(ok ? "            * SUCCESS *" : "            !!!FAILED!!!");
    return ok;
}

bool FDRGN_DELAY_CHAIN_OP::run_step(DELAY_CHAIN_STEP step)
{
    switch (step) {
    case DELAY_CHAIN_STEP::READ_USER_INFO:
    case DELAY_CHAIN_STEP::READ_USER_INFO_POST_FPP:
        fdrgn_debug_print("        performing:  Read User Info........");
        read_user_settings();
        return true;
    case DELAY_CHAIN_STEP::VALIDATE_CHAIN_INFO:
        fdrgn_debug_print("        performing:  Validate Chain Info........");
        return validate_user_settings();
    case DELAY_CHAIN_STEP::VALIDATE_TO_OTHER_ASSIGNMENTS:
        // No assignment of these devices can conflict with a delay chain.
        fdrgn_debug_print("        performing:  Validate to Other Assignments........");
        return true;
    case DELAY_CHAIN_STEP::AUTO_DELAY_CHAINS:
        return !DMGR_UTILITY::get_current_device()->has_trait(DEVICE_TRAIT::AUTO_DELAY_CHAINS) ||
               fdrgn_auto_delay_chain_work(m_env);
    }
    MSG_FATAL("Delay Chain step not defined");
}

void FDRGN_DELAY_CHAIN_OP::read_user_settings() const
{
    for (const auto& [port, pad] : UTIL::get_pins(*m_env->get_atom_netlist())) {
        for (const FSAC_DELAY_CHAIN& chain : UTIL::get_chains()) {
            const HDB_OPTION* assignment = HDB_OPTION::get_option(chain.assignment, port->get_instance_name());
            if (!assignment)
                continue;
            UTIL::set_setting(pad, chain, assignment->get_int_value());
            UTIL::mark_user_set(pad, chain);
            if (m_print_debug)
                fdrgn_debug_print("%s of pin %s is set to %d by the user", enum_name(chain.assignment),
                                  port->get_string_hpath(), assignment->get_int_value());
        }
    }
}

bool FDRGN_DELAY_CHAIN_OP::validate_user_settings()
{
    bool ok = true;
    for (const auto& [port, pad] : UTIL::get_pins(*m_env->get_atom_netlist())) {
        for (const FSAC_DELAY_CHAIN& chain : UTIL::get_chains()) {
            const int setting = static_cast<int>(pad->get_parameter(chain.parameter));
            const ACF_INTEGER_RANGE range = *acf_get_integer_range_for_variable(chain.assignment);
            if (!UTIL::is_user_set(pad, chain) || (UTIL::is_used(pad, chain) && range.contains(setting)))
                continue;
            ok = false;
            const std::string option(enum_name(chain.assignment));
            const std::string pin = port->get_string_hpath();
            m_messages.add_msg(range.contains(setting) ? fdrgn_msg_fdrgn_delay_chain_not_used(option, setting, pin)
                                                       : fdrgn_msg_fdrgn_invalid_delay_chain_value(
                                                             option, pin, setting, range.min, range.max));
        }
    }
    return ok;
}
