#include "fitter/ftcl/debug/command_frame.h"

#include "platform/core/messages.h"
#include "platform/core/user_error.h"
#include "platform/device/dev_device.h"
#include "platform/project/project_device.h"
#include "platform/project/qhd_project.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/tcl/args.h"

#include <charconv>
#include <cstdio>

void ftcl_require_project()
{
    if (!QHD_PROJECT::get())
        throw USER_ERROR("ERROR: No project is currently open. Open an existing project or create a new project.");
}

const DEV_DEVICE* ftcl_find_device()
{
    return qhd_find_device();
}

const DEV_DEVICE& ftcl_project_device()
{
    ftcl_require_project();
    return *ftcl_find_device();
}

const CDB_CHIP_DB_ENTRY& ftcl_project_chip()
{
    ftcl_require_project();
    const CDB_CHIP_DB_ENTRY* chip = CDB_CHIP_DB_ENTRY::get();
    if (!chip || !chip->get_atom_netlist())
        throw USER_ERROR("ERROR: No design is loaded. Load one with eco_load_design or create_fitter_netlist.");
    return *chip;
}

GID ftcl_get_gid_option(const ATCL_ARGS& args, std::string_view name)
{
    const std::string& text = args.get_one_arg_option(name);
    std::string_view digits = text;
    digits.remove_prefix(std::min(digits.find_first_not_of(" \t\n\v\f\r"), digits.size()));
    const bool is_negative = digits.starts_with('-');
    if (is_negative || digits.starts_with('+'))
        digits.remove_prefix(1);

    uint32_t number = 0;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), number).ec != std::errc())
        throw USER_ERROR("-{} takes a gid, which is a decimal number of at most 32 bits, not \"{}\"", name, text);
    return GID{is_negative ? 0U - number : number};
}

int ftcl_answer_gids(const ATCL_ARGS& args, std::span<const GID> gids)
{
    std::vector<std::string> words;
    for (const GID gid : gids)
        words.push_back(std::to_string(format_as(gid)));
    return args.ok_list(words);
}

void ftcl_write_line(std::string_view line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int ftcl_fail(const ATCL_ARGS& args, std::string_view line)
{
    // The failure is shortened where it quotes what the command was given; the line that says it is the same.
    ftcl_write_line(msg_shorten_quoted_words(std::string(line)));
    return args.error(line);
}
