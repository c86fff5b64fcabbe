// The `__legacy_` subcommands: from their words to a primitive.

#include "fitter/ftcl/basic/ftcl_eco_basic.h"
#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/text.h"
#include "platform/netlist/cdb_lutmask.h"

#include <map>

namespace {

constexpr std::string_view EQUATION_PREFIX = "EQ:";

bool parse_make_connection(const ATCL_ARGS& args)
{
    const std::string level = gen_tolower(ftcl_eco_arg(args, 4));
    if (level == "vcc" || level == "gnd")
        return FTCL_ECO_BASIC::tie_off(level == "vcc", ftcl_eco_arg(args, 2), ftcl_eco_arg(args, 3));
    return FTCL_ECO_BASIC::connect(ftcl_eco_arg(args, 1), ftcl_eco_arg(args, 2), ftcl_eco_arg(args, 3));
}

bool parse_remove_connection(const ATCL_ARGS& args)
{
    return FTCL_ECO_BASIC::disconnect(ftcl_eco_arg(args, 1), ftcl_eco_arg(args, 2), ftcl_eco_arg(args, 3));
}

/// "0b" or "0x" and then digits, if any, in lower case. Nothing for other text and for more than 64 bits.
std::optional<uint64_t> read_mask(std::string_view text)
{
    if (!text.starts_with("0b") && !text.starts_with("0x"))
        return std::nullopt;
    uint64_t mask = 0;
    const auto [end, error] =
        std::from_chars(text.data() + 2, text.data() + text.size(), mask, text[1] == 'b' ? 2 : 16);
    const bool is_read = error != std::errc::result_out_of_range && end == text.data() + text.size();
    return is_read ? std::optional(mask) : std::nullopt;
}

bool refuse_mask(std::string_view reason, const std::string& text, std::string_view hint = "")
{
    ftcl_eco_post_msg(ftcl_msg_eco_invalid_mask_value(text), hint);
    return ftcl_eco_refuse("%s", reason);
}

bool parse_modify_lutmask(const ATCL_ARGS& args)
{
    const std::string& text = ftcl_eco_arg(args, 1);
    const std::string& count_text = ftcl_eco_arg(args, 2);
    const std::string& node = ftcl_eco_arg(args, 3);
    ftcl_debug_print("parse_modify_lutmask: %s %s %s", text, count_text, node);
    CDB_LUTMASK mask{ftcl_eco_read_int(count_text).value_or(0)};
    if (mask.num_inputs < 1 || mask.num_inputs > CDB_LUTMASK::MAX_INPUTS)
        return refuse_mask("Invalid number of lutmask inputs", count_text);

    if (text.starts_with(EQUATION_PREFIX)) {
        const std::string equation = text.substr(EQUATION_PREFIX.size());
        ftcl_debug_print("modify_lutmask: equation is %s", equation);
        if (!mask.set_equation(equation))
            return refuse_mask(
                "Invalid lutmask equation", equation,
                stl_sprintf("An equation's inputs are A to %c, and VCC and GND (or 1 and 0) are constants",
                            static_cast<char>('A' + mask.num_inputs - 1)));
        return FTCL_ECO_BASIC::modify_lutmask(node, mask, equation);
    }
    const std::optional<uint64_t> value = read_mask(gen_tolower(text));
    if (!value)
        return refuse_mask("Lutmask value invalid format", gen_tolower(text));
    mask.set_value(mask.num_inputs, *value);
    return FTCL_ECO_BASIC::modify_lutmask(node, mask, "");
}

std::optional<int> read_setting(const std::string& text)
{
    const std::optional<int> value = ftcl_eco_read_int(text);
    if (!value)
        ftcl_eco_post_error("ECO: The specified value \"%s\" is not an integer.", text);
    return value;
}

bool parse_modify_slew_rate(const ATCL_ARGS& args)
{
    const std::optional<int> value = read_setting(ftcl_eco_arg(args, 2));
    return value && FTCL_ECO_BASIC::modify_slew_rate(ftcl_eco_arg(args, 1), *value);
}

bool parse_modify_current_strength(const ATCL_ARGS& args)
{
    return FTCL_ECO_BASIC::modify_current_strength(ftcl_eco_arg(args, 1), ftcl_eco_arg(args, 2));
}

bool parse_modify_delay_chain(const ATCL_ARGS& args)
{
    using enum FTCL_ECO_DELAY_CHAIN;
    static const std::map<std::string_view, FTCL_ECO_DELAY_CHAIN> kinds{{"input", INPUT},
                                                                        {"output", OUTPUT},
                                                                        {"oe", OE},
                                                                        {"data", IO_12_LANE_INPUT_DATA},
                                                                        {"strobe", IO_12_LANE_INPUT_STROBE}};
    const auto kind = kinds.find(ftcl_eco_arg(args, 1));
    if (kind == kinds.end())
        return ftcl_eco_refuse("Unsupported delay_chain_type=%s", ftcl_eco_arg(args, 1));
    const std::optional<int> value = read_setting(ftcl_eco_arg(args, 3));
    return value && FTCL_ECO_BASIC::modify_delay_chain(ftcl_eco_arg(args, 2), *value, kind->second);
}

bool run_update_mif_files(const ATCL_ARGS&)
{
    FTCL_ECO_BASIC::update_mif_files();
    return true;
}

bool process_legacy_command(ATCL_ARGS& args)
{
    static const std::map<std::string_view, bool (*)(const ATCL_ARGS&)> handlers{
        {"__legacy_make_connection", parse_make_connection},
        {"__legacy_remove_connection", parse_remove_connection},
        {"__legacy_modify_lutmask", parse_modify_lutmask},
        {"__legacy_modify_io_slew_rate", parse_modify_slew_rate},
        {"__legacy_modify_io_current_strength", parse_modify_current_strength},
        {"__legacy_modify_io_delay_chain", parse_modify_delay_chain},
        {"__legacy_update_mif_files", run_update_mif_files},
    };
    const std::string& name = ftcl_eco_subcommand(args);
    const auto handler = handlers.find(name);
    if (handler == handlers.end())
        ftcl_debug_print("Unsupported command: %s %s", name, ftcl_eco_arg(args, 1));
    else if (handler->second(args))
        return true;
    ftcl_debug_print("process_legacy_command failed: %s", name);
    return false;
}

const FTCL_ECO_SUBCOMMANDS l_subcommands{{"__legacy_", FTCL_ECO_KIND::EDIT, process_legacy_command}};

} // namespace
