// The registers that go into the fabric whatever the retiming engine would choose.
#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/messages.h"
#include "fitter/fdrgn/retiming/fdrgn_retimer.h"
#include "fitter/fdrgn/stages/fdrgn_expert.h"
#include "fitter/fdrgn/stages/fdrgn_rtm_env.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/device/dev_device.h"
#include "platform/fitter/cmp_facade.h"
#include "platform/fitter/cut_dev_hipi_util.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/netlist/cut_lcell_util.h"
#include "platform/netlist/register_marks.h"
#include "platform/project/assignments.h"
#include "platform/timing/tdc_taint_manager.h"

namespace {

bool is_verbose()
{
    static const bool verbose = cfg_is_on("lutram_hipi_debug_verbose");
    return verbose;
}

void trace(std::string_view format, const CDB_ATOM_NODE* reg)
{
    if (is_verbose())
        fdrgn_debug_print(format, index_of(reg->get_id()));
}

// Asked for each fit: the next one in this process may be for another device.
bool is_lutram_pass_on(const DEV_DEVICE& device)
{
    return cfg_is_on("fdrgn_depop_lutram_port_a_data_in_register",
                     device.has_trait(FAMILY_TRAIT::LUTRAM_DATA_IN_HIPI) ||
                         device.has_trait(DEVICE_TRAIT::LUTRAM_DATA_REGISTER_IN_FABRIC));
}

// Once on, it stays on for the process.
bool is_user_pass_on()
{
    static bool is_on = cfg_is_on("rtm_depopulate_force_user_depop");
    is_on = is_on || CUT_DEV_HIPI_UTIL::is_hipi_depopulation_enabled_by_instance();
    return is_on;
}

/// A fabric register sits on a route, so even a constant must come from a cell.
CDB_ATOM_NODE* insert_constant_lut(const FITCC_ENV* env, CDB_ATOM_NODE* reg, bool high)
{
    const auto amu = env->create_atom_mod_utility_for_algorithm(ATOM_MOD_ALGORITHM::GENERAL);
    CDB_ATOM_NODE* cell = amu->create_atom(ATOM_TYPE::LCELL_PRIMITIVE, reg, "~FITTER_INSERTED");
    env->get_design()->copy_atom_location_constraints(reg, cell);

    CDB_ATOM_ITERM* ff_iterm = reg->get_input_term_by_type(INPUT_PORT::D);
    MSG_ASSERT(ff_iterm->is_vcc_or_gnd());
    ff_iterm->disconnect_from_source();
    amu->connect(cell->get_output_term_by_type(OUTPUT_PORT::COMBOUT), reg, INPUT_PORT::D);

    CDB_LUTMASK mask{CDB_LUTMASK::MAX_INPUTS};
    if (high)
        mask.invert();
    CUT_LCELL_UTIL::set_sum_lutmask(cell, mask);
    return cell;
}

/// Locks the register that feeds the LUTRAM's data input. Answers it if it has yet to be depopulated.
CDB_ATOM_NODE* prepare_lutram_register(const FITCC_ENV* env, const CDB_ATOM_NODE* lutram)
{
    const CDB_ATOM_OTERM* source = lutram->get_source_of(INPUT_PORT::PORTADATAIN);
    if (!source)
        return nullptr;
    CDB_ATOM_NODE* reg = source->get_my_node();
    const CDB_ATOM_ITERM* data = reg->get_input_term_by_type(INPUT_PORT::D);
    const char* refusal = !reg->is_modifiable()                         ? "is not modifiable"
                          : !CUT_HIPI_UTIL::is_ff_atom_a_simple_ff(reg) ? "is not a simple ff"
                          : !data || !data->is_connected()              ? "is unconnected or gnd"
                                                                        : nullptr;
    if (refusal) {
        trace(std::string("lutram depop: input ff %d ") + refusal, reg);
        return nullptr;
    }

    if (data->is_vcc_or_gnd())
        insert_constant_lut(env, reg, data->is_vcc());
    set_retimer_locked(reg);
    const bool is_in_logic_element = reg->get_mode() == ATOM_MODE::ALE_FF;
    trace(is_in_logic_element ? "preparing to depop lutram input register %d"
                              : "lutram depop: input ff %d is already hipi",
          reg);
    return is_in_logic_element ? reg : nullptr;
}

bool is_assigned_to_fabric(const CDB_ATOM_NODE* reg)
{
    const CDB_ATOM_OTERM* output = reg->get_output_term_by_type(OUTPUT_PORT::Q);
    const HDB_OPTION* option =
        output ? HDB_OPTION::get_option(PROJECT_OPTION::REGISTER_LOCATION_TYPE, output->get_instance_name()) : nullptr;
    return option && option->get_enum_value() == OPTION_VALUE::TESSEL_REGISTER;
}

bool check_clock_is_global(const CDB_ATOM_NODE* reg)
{
    const CDB_ATOM_OTERM* clock = reg->get_source_of(INPUT_PORT::CLK);
    if (!clock || reg->get_input_term_by_type(INPUT_PORT::CLK)->is_global())
        return true;
    post_message_and_free(
        fdrgn_msg_cannot_depop_hipi_due_to_global(reg->get_string_hpath(), clock->get_string_hpath()));
    return false;
}

} // namespace

bool FDRGN_RETIMER::force_depop_ffs_for_hipi(FITCC_ENV* env)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Force Depopulate Netlist (early)");
    const bool does_lutrams = is_lutram_pass_on(env->get_cmp()->get_device());
    const bool does_user_registers = is_user_pass_on();
    if (!does_lutrams && !does_user_registers)
        return true;

    ATOMS registers;
    size_t user_count = 0;
    bool ok = true;
    for (CDB_ATOM_NODE* atom : env->get_atom_netlist()->nodes()) {
        if (does_lutrams && atom->is_lutram()) {
            if (CDB_ATOM_NODE* reg = prepare_lutram_register(env, atom))
                registers.push_back(reg);
        } else if (does_user_registers && atom->is_ff() && is_assigned_to_fabric(atom)) {
            registers.push_back(atom);
            ++user_count;
            ok &= check_clock_is_global(atom);
        }
    }
    if (!ok || registers.empty())
        return ok;

    fdrgn_debug_print("Force Depop flow depoped %d LUTRAM data in ff, and %d user assignments",
                      registers.size() - user_count, user_count);
    if (is_verbose())
        FDRGN_EXPERT::get_expert()->dump_netlist({}, "after_lutram_depop");
    return FDRGN_RTM_ENV().create_rtm_utility()->force_depopulate(registers, tdc_get_atom_netlist_taint_manager());
}
