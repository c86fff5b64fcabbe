#include "host/command_line.h"

#include "platform/core/messages.h"
#include "platform/core/version.h"

#include <CLI/CLI.hpp>

namespace {

constexpr int WRONG_USAGE_STATUS = 2;

constexpr const char* DESCRIPTION = R"(Places and routes a design, or runs Tcl commands on a project.

  vormlin_fit DESIGN.blif [--sdc FILE] [--size WxH] [--tracks N] [--seed N]
                                         new project named after the file, full fit, summary
  vormlin_fit -t SCRIPT [ARG...]         run a Tcl script; the words after it are in $argv
  vormlin_fit -s                         shell with line editing and history
  vormlin_fit --eco SCRIPT PROJECT       load the final snapshot, apply the script, commit
)";

constexpr const char* FOOTER = "Every Tcl command takes -help.\n"
                               "Exit status: 0 success; 1 a failed fit, script or input; 2 wrong usage; "
                               "70 an internal error.";

bool is_setting_option(std::string_view word)
{
    const std::string_view name = word.substr(0, word.find('='));
    return name == "--set" || name == "--debug";
}

// The words after the script belong to it, even those that look like options. Only --set and --debug stay ours,
// up to a "--".
std::vector<std::string> take_script_arguments(std::vector<std::string>& arguments)
{
    const auto flag = std::find(arguments.begin(), arguments.end(), "-t");
    if (arguments.end() - flag < 2)
        return {};
    const std::vector<std::string> rest(flag + 2, arguments.end());
    arguments.erase(flag + 2, arguments.end());

    std::vector<std::string> taken;
    auto word = rest.begin();
    for (; word != rest.end() && *word != "--"; ++word) {
        const bool is_value = word != rest.begin() && (word[-1] == "--set" || word[-1] == "--debug");
        (is_value || is_setting_option(*word) ? arguments : taken).push_back(*word);
    }
    if (word != rest.end())
        taken.insert(taken.end(), word + 1, rest.end());
    return taken;
}

std::pair<std::string, std::string> split_setting(const std::string& text)
{
    const size_t equals = text.find('=');
    if (equals == 0 || equals == std::string::npos)
        throw CLI::ValidationError("--set", "expected KEY=VALUE, not \"" + text + "\"");
    return {text.substr(0, equals), text.substr(equals + 1)};
}

// "WxH", in tiles.
std::string check_size(const std::string& text)
{
    DEV_PARAMETERS device;
    return dev_parse_size(text, device) ? "" : "expected a width and a height such as 20x16, not \"" + text + "\"";
}

void parse(CLI::App& app, std::vector<std::string> arguments, HOST_OPTIONS& options)
{
    std::string input;
    std::string size;
    std::vector<std::string> settings;
    auto* input_option = app.add_option("input", input, "The design, or with --eco the project")->type_name("");
    auto* sdc = app.add_option("--sdc", options.sdc_file, "Timing constraints of the design")->type_name("FILE");
    auto* script = app.add_option("-t", options.script, "Run a Tcl script")->type_name("SCRIPT");
    auto* shell = app.add_flag("-s")->description("Start a Tcl shell");
    auto* eco = app.add_option("--eco", options.script, "Apply an ECO script to a fitted project")->type_name("SCRIPT");
    app.add_option("--set", settings, "Set a developer setting before the libraries load; repeatable")
        ->type_name("KEY=VALUE")
        ->allow_extra_args(false);
    app.add_option("--debug", options.debug_channels, "Print a debug channel; repeatable")
        ->type_name("CHANNEL")
        ->check(CLI::IsMember({"FDRGN", "FTCL", "FITX", "RTM", "ATCL"}))
        ->allow_extra_args(false);
    app.add_option("--log", options.log_file, "Write every message to this file as well")->type_name("FILE");
    app.add_flag("--quiet", options.is_quiet, "Show only warnings, errors and the summary");
    const std::vector<CLI::Option*> device = {
        app.add_option("--size", size, "With a design: tiles of the device; made to suit the design if not given")
            ->type_name("WxH")
            ->check(CLI::Validator(check_size, "")),
        app.add_option("--tracks", options.device.tracks, "With a design: wires that start in each tile and direction")
            ->type_name("N")
            ->check(CLI::PositiveNumber),
        app.add_option("--seed", options.seed, "With a design: seed of the placer")->type_name("N")};
    app.set_version_flag("--version", "vormlin_fit " + ver_get_version());
    script->excludes(input_option, sdc, shell, eco);
    shell->excludes(input_option, sdc, eco);
    eco->excludes(sdc);
    for (CLI::Option* option : device)
        option->excludes(script, shell, eco);

    options.words = take_script_arguments(arguments);
    std::reverse(arguments.begin(), arguments.end()); // as CLI11 wants them
    app.parse(arguments);

    using MODE = HOST_OPTIONS::MODE;
    options.mode = *script ? MODE::SCRIPT : *shell ? MODE::SHELL : *eco ? MODE::ECO : MODE::FIT;
    if (*input_option)
        options.words = {input};
    else if (!*script && !*shell)
        throw CLI::RequiredError(*eco ? "The project" : "A design, -t or -s");
    for (const std::string& setting : settings)
        options.settings.push_back(split_setting(setting));
    if (!size.empty())
        dev_parse_size(size, options.device);
}

} // namespace

HOST_OPTIONS host_parse_command_line(std::vector<std::string> arguments)
{
    CLI::App app(DESCRIPTION, "vormlin_fit");
    app.footer(FOOTER);
    HOST_OPTIONS options;
    try {
        parse(app, std::move(arguments), options);
    } catch (const CLI::Success& answer) {
        options.exit_status = app.exit(answer);
    } catch (const CLI::ParseError& error) {
        msg_error("{} (see vormlin_fit --help)", error.what());
        options.exit_status = WRONG_USAGE_STATUS;
    }
    return options;
}
