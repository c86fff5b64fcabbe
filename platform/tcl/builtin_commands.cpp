// The commands that the libraries count on in any interpreter.
#include "platform/core/messages.h"
#include "platform/core/text.h"
#include "platform/core/user_error.h"
#include "platform/tcl/package.h"

#include <fmt/ranges.h>

namespace {

int load_package(ATCL_ARGS& args)
{
    return ATCL_PACKAGE::load(args.interp(), args.get_one_arg_option("name"));
}

std::vector<std::string> names_of(const std::vector<const ATCL_CMD*>& commands)
{
    std::vector<std::string> names;
    for (const ATCL_CMD* command : commands)
        names.emplace_back(command->name);
    return names;
}

// Lines of words, wrapped as a terminal shows them.
std::string wrapped(const std::vector<std::string>& words, std::string_view indent)
{
    constexpr size_t WIDTH = 100;
    std::string text;
    size_t column = 0;
    for (const std::string& word : words) {
        if (column > 0 && column + 1 + word.size() > WIDTH) {
            text += '\n';
            column = 0;
        }
        const std::string piece = column == 0 ? std::string(indent) + word : " " + word;
        text += piece;
        column += piece.size();
    }
    return text + "\n";
}

std::string command_list(Tcl_Interp* interp)
{
    std::string text;
    std::vector<std::string> others = ATCL_PACKAGE::names_for_users();
    for (const ATCL_COMMAND_GROUP& group : atcl_declared_commands(interp)) {
        if (group.commands.empty() || group.audience == ATCL_AUDIENCE::LIBRARIES || !group.is_loaded)
            continue;
        std::erase(others, group.package);
        text += group.package.empty() ? "Commands:\n" : fmt::format("Package {}:\n", group.package);
        text += wrapped(names_of(group.commands), "    ");
    }
    if (!others.empty())
        text += fmt::format("load_package gives more: {}.\n", fmt::join(others, ", "));
    return text + "help COMMAND, or COMMAND -help, shows its options.\n";
}

int help(ATCL_ARGS& args)
{
    if (!args.is_option_given("command"))
        return eval_words(args.interp(), {"puts", "-nonewline", command_list(args.interp())});
    const std::string& name = args.get_one_arg_option("command");
    if (const std::optional<int> code = atcl_eval_declared(args.interp(), {name, "-help"}))
        return *code;
    std::vector<std::string> names;
    for (const ATCL_COMMAND_GROUP& group : atcl_declared_commands(args.interp())) {
        for (const ATCL_CMD* command : group.commands) {
            if (command->name == name)
                throw USER_ERROR("{} is a command of the package {}: run load_package {} first", name, group.package,
                                 group.package);
            names.emplace_back(command->name);
        }
    }
    const std::vector<std::string> closest = gen_closest_words(name, names);
    throw USER_ERROR("There is no command {}{}", gen_printable(name),
                     closest.empty() ? "" : ": " + gen_closest_phrase(closest));
}

int post_message(ATCL_ARGS& args)
{
    const auto type = enum_from_name<MSG_POST_TYPE>(args.get_one_arg_option("type"));
    msg_post(type.value_or(MSG_POST_TYPE::INFO), args.get_one_arg_option("text"));
    return args.ok();
}

const ATCL_GLOBAL_COMMANDS l_commands({
    {"load_package",
     load_package,
     "Loads a package of commands, and answers its version.",
     {atcl_text("name", "The package; a name that none has is answered with the names there are").positional()}},
    {"help",
     help,
     "Lists the commands of the loaded packages, or shows the options of one.",
     {atcl_text("command", "The command").positional().optional()}},
    {"post_message",
     post_message,
     "Shows a message. An error message is not a Tcl error.",
     {atcl_text("type", "Severity; info if left out").one_of({"info", "warning", "error"}),
      atcl_text("text", "The message").free_text()}},
});

} // namespace
