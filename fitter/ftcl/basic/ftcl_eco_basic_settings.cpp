// The primitives that change a setting of an atom: those of a pin, and the mask of a LUT.

#include "fitter/ftcl/basic/ftcl_eco_basic.h"
#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/device/current_strength.h"
#include "platform/fitter/legality_checks.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/netlist/cut_lcell_util.h"
#include "platform/project/assignments.h"
#include "platform/tcl/interpreter.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace {

struct DELAY_CHAIN {
    std::string_view debug_name;
    std::string_view setting;
    ATOM_PARAMETER parameter;
    PROJECT_OPTION range;
    bool is_output;
};

/// In the order of FTCL_ECO_DELAY_CHAIN.
constexpr DELAY_CHAIN DELAY_CHAINS[] = {
    {"INPUT", "Input Delay Chain", ATOM_PARAMETER::INPUT_DELAY_CHAIN, PROJECT_OPTION::INPUT_DELAY_CHAIN, false},
    {"OUTPUT", "Output Delay Chain", ATOM_PARAMETER::OUTPUT_DELAY_CHAIN, PROJECT_OPTION::OUTPUT_DELAY_CHAIN, true},
    {"OE", "OE Delay Chain", ATOM_PARAMETER::OE_DELAY_CHAIN, PROJECT_OPTION::OE_DELAY_CHAIN, true},
    {"IO_12_LANE_INPUT_DATA", "IO_12_LANE Input Data Delay Chain", ATOM_PARAMETER::IO_12_LANE_INPUT_DATA_DELAY_CHAIN,
     PROJECT_OPTION::INPUT_DELAY_CHAIN, false},
    {"IO_12_LANE_INPUT_STROBE", "IO_12_LANE Input Strobe Delay Chain",
     ATOM_PARAMETER::IO_12_LANE_INPUT_STROBE_DELAY_CHAIN, PROJECT_OPTION::INPUT_DELAY_CHAIN, false},
};

/// This error is never demoted to a warning.
bool refuse_io_type(std::string_view setting, std::string_view wanted)
{
    ftcl_eco_post_undemoted(ftcl_msg_eco_invalid_io_type(setting, wanted));
    return false;
}

bool check_direction(const CDB_ATOM_NODE* pad, const DELAY_CHAIN& chain)
{
    if (pad->test_bit(ATOM_BIT::OUTPUT_PORT) == chain.is_output)
        return true;
    const std::string_view wanted = chain.is_output ? "output or bidir" : "input or bidir";
    ftcl_debug_print("ECO: Not an %s, promote to an error", wanted);
    return refuse_io_type("Delay Chain", wanted);
}

bool check_range(int value, const DELAY_CHAIN& chain)
{
    const ACF_INTEGER_RANGE range = acf_get_integer_range_for_variable(chain.range).value_or(ACF_INTEGER_RANGE{});
    if (!range.contains(value))
        ftcl_eco_post_error("ECO: The specified %s value %d is invalid. It must be an integer ranging from %d to %d.",
                            chain.setting, value, range.min, range.max);
    return range.contains(value);
}

/// False when the atom cannot take the value.
bool write_parameter(CDB_ATOM_NODE* atom, ATOM_PARAMETER parameter, int value)
{
    if (!FTCL_ECO_BASIC::check_modifiable(atom))
        return false;
    FTCL_ECO_CONTEXT::get().vcm.set_atom_parameter(atom, parameter, value);
    return cut_legality_check_atom(atom);
}

bool finish_io_change(const std::string& pin, std::string_view setting, std::string_view old_value,
                      std::string_view new_value)
{
    if (l_eco_state.run_idat) {
        ftcl_eco_eval(atcl_get_interpreter(), {"eco", "disable_idat"});
        ftcl_msg_eco_io_turn_incremental_timing_off().post();
    }
    ftcl_eco_record(ftcl_eco_report_make_io_setting_change_table(pin, std::string(setting), std::string(old_value),
                                                                 std::string(new_value), ftcl_eco_depth()));
    return FTCL_ECO_BASIC::legalize();
}

} // namespace

bool FTCL_ECO_BASIC::modify_current_strength(const std::string& pin, const std::string& value)
{
    ftcl_debug_print("ECO: modify_current_strength - pin(%s), val=%s", pin, value);
    CDB_ATOM_NODE* node = find_pin_or_atom(pin);
    if (!node)
        return false;
    CDB_ATOM_NODE* pad = ftcl_eco_get_pad(node);
    if (!pad)
        return refuse_io_type("Current Strength", "I/O");
    const std::optional<int> strength = dstr_get_dev_current_strength_enum_by_string(value);
    if (!strength) {
        ftcl_debug_print("ECO: invalid current strength value (%s), will need to promote this to an error", value);
        ftcl_eco_post_undemoted(ftcl_msg_eco_invalid_current_strength_value());
        return false;
    }

    const int old = static_cast<int>(pad->get_parameter(ATOM_PARAMETER::CURRENT_STRENGTH));
    if (old == *strength)
        ftcl_debug_print("ECO: Orig current strength value is the same as %s, doing nothing. ", value);
    else if (!write_parameter(pad, ATOM_PARAMETER::CURRENT_STRENGTH, *strength))
        return false;
    return finish_io_change(pin, "Current Strength", dstr_get_user_string(old), dstr_get_user_string(*strength));
}

bool FTCL_ECO_BASIC::modify_delay_chain(const std::string& pin, int value, FTCL_ECO_DELAY_CHAIN kind)
{
    const DELAY_CHAIN& chain = DELAY_CHAINS[static_cast<size_t>(kind)];
    ftcl_debug_print("ECO: modify_delay_chain - pin(%s), val=%d, type=(%s)", pin, value, chain.debug_name);
    CDB_ATOM_NODE* node = find_pin_or_atom(pin);
    if (!node)
        return false;
    CDB_ATOM_NODE* pad = ftcl_eco_get_pad(node);
    if (!pad) {
        ftcl_debug_print("ECO: This is not a pin or a pad, need to promote this to an error");
        return refuse_io_type("Delay Chain", "I/O");
    }
    if (!check_direction(pad, chain) || !check_range(value, chain))
        return false;

    const int64_t old = pad->get_parameter(chain.parameter);
    if (old == value)
        ftcl_debug_print("Doing nothing. Values are the same");
    else if (!write_parameter(pad, chain.parameter, value) ||
             (kind == FTCL_ECO_DELAY_CHAIN::INPUT &&
              !write_parameter(pad, ATOM_PARAMETER::INPUT_DELAY_CHAIN_COPY, value)))
        return false;
    return finish_io_change(pin, chain.setting, std::to_string(old), std::to_string(value));
}

bool FTCL_ECO_BASIC::modify_slew_rate(const std::string& pin, int value)
{
    ftcl_debug_print("ECO: modify_slew_rate - pin(%s), val=%d", pin, value);
    CDB_ATOM_NODE* node = find_pin_or_atom(pin);
    if (!node)
        return false;
    const CDB_ATOM_NODE* pad = ftcl_eco_get_pad(node);
    CDB_ATOM_NODE* buffer = pad ? CUT_ATOM_IO::get_output_buffer(pad) : nullptr;
    if (!buffer) {
        ftcl_debug_print("ECO: This is not an output pad, need to promote this to an error");
        return refuse_io_type("Slew Rate", "output or bidir");
    }

    const int64_t old = buffer->get_parameter(ATOM_PARAMETER::SLEW_RATE);
    ftcl_debug_print("ECO: obuf is %s, orig slew rate = %d", buffer->get_string_hpath(), old);
    if (old == value)
        ftcl_debug_print("ECO: Orig slew rate value is the same as %d, doing nothing. ", value);
    else if (!write_parameter(buffer, ATOM_PARAMETER::SLEW_RATE, value))
        return false;
    return finish_io_change(pin, "Slew Rate", std::to_string(old), std::to_string(value));
}

bool FTCL_ECO_BASIC::modify_lutmask(const std::string& node, const CDB_LUTMASK& mask, const std::string& equation)
{
    ftcl_debug_print("ECO: modify_lutmask - atom(%s), num=%d, mask=%llx, eqn=(%s)", node, mask.num_inputs, mask.mask,
                     equation);
    CDB_ATOM_NODE* lut = find_lut(node);
    if (!lut || !check_modifiable(lut))
        return false;

    const uint64_t old_mask = lut->get_lutmask();
    FTCL_ECO_CONTEXT::get().vcm.set_lutmask(lut, mask.mask);
    if (const std::vector<INPUT_PORT> open = CUT_LCELL_UTIL::get_unconnected_lutmask_inputs(lut); !open.empty()) {
        std::vector<std::string_view> names;
        std::ranges::transform(open, std::back_inserter(names), [](INPUT_PORT port) { return enum_name(port); });
        ftcl_eco_post_msg(ftcl_msg_eco_lutmask_mod_fail(node),
                          fmt::format("The mask uses {}, which {} not connected: connect {} first, or leave {} out",
                                      fmt::join(names, ", "), open.size() == 1 ? "is" : "are",
                                      open.size() == 1 ? "it" : "them", open.size() == 1 ? "it" : "them"));
        return false;
    }
    ftcl_eco_record(ftcl_eco_report_make_lutmask_change_table("Modify LUT-mask", node, old_mask, mask.mask, equation,
                                                              ftcl_eco_depth()));
    return is_unplaced_cell(lut) || legalize();
}
