#include "host/command_line.h"

#include "host/device_options.h"
#include "platform/core/messages.h"
#include "platform/core/text.h"
#include "platform/core/user_error.h"
#include "platform/core/version.h"
#include "platform/tcl/args.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <filesystem>
#include <set>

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

// CLI11 would read a mistyped long option such as -size as -s with "ize", and its messages name its own words.
void refuse_unknown_options(const CLI::App& app, const std::vector<std::string>& arguments)
{
    std::vector<std::string> names;
    std::set<std::string, std::less<>> valued;
    for (const CLI::Option* option : app.get_options()) {
        std::vector<std::string> spellings;
        for (const std::string& name : option->get_snames())
            spellings.push_back("-" + name);
        for (const std::string& name : option->get_lnames())
            spellings.push_back("--" + name);
        if (option->get_type_size_min() > 0)
            valued.insert(spellings.begin(), spellings.end());
        names.insert(names.end(), spellings.begin(), spellings.end());
    }
    for (auto word = arguments.begin(); word != arguments.end() && *word != "--"; ++word) {
        const std::string_view name = std::string_view(*word).substr(0, word->find('='));
        if (name.size() < 2 || !name.starts_with('-') || std::ranges::find(names, name) != names.end()) {
            const bool has_value_after = valued.contains(name) && name.size() == word->size();
            word += has_value_after && word + 1 != arguments.end() ? 1 : 0;
            continue;
        }
        const std::vector<std::string> closest = gen_closest_words(name, names, 1);
        throw USER_ERROR("unknown option {}{}", gen_printable(name),
                         closest.empty() ? "" : fmt::format("; the closest is {}", closest.front()));
    }
}

// The first of the modes -t, -s and --eco rules out what does not go with it; without one, the command line fits a
// design.
void refuse_mixed_modes(const std::vector<std::pair<const CLI::Option*, std::string_view>>& modes,
                        const CLI::Option& input, const std::vector<const CLI::Option*>& design_options)
{
    const auto given = std::ranges::find_if(modes, [](const auto& mode) { return mode.first->count() > 0; });
    if (given == modes.end())
        return;
    for (auto other = given + 1; other != modes.end(); ++other)
        if (other->first->count() > 0)
            throw USER_ERROR("give one of -t, -s and --eco, not both {} and {}", given->second, other->second);
    const std::string_view mode = given->second;
    if (input.count() > 0 && mode != "--eco")
        throw USER_ERROR("{} takes no design: \"{}\"{}", mode, gen_printable(input.as<std::string>()),
                         mode == "-t" ? "; the words for the script come after it" : "");
    for (const CLI::Option* option : design_options)
        if (option->count() > 0)
            throw USER_ERROR("{} goes with a design to fit, not with {}", option->get_name(), mode);
}

void read_device(const std::string& size, const std::string& tracks, const std::string& seed, HOST_OPTIONS& options)
{
    if (!size.empty())
        host_read_size("--size", size, options.device);
    if (!tracks.empty())
        host_read_tracks("--tracks", tracks, options.device);
    if (!seed.empty())
        options.seed = atcl_parse_number<unsigned>("--seed", seed);
}

void parse(CLI::App& app, std::vector<std::string> arguments, HOST_OPTIONS& options)
{
    std::string input;
    std::string size;
    std::string tracks;
    std::string seed;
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
        ->check(CLI::IsMember({"FDRGN", "FTCL", "FITX", "RTM", "ATCL", "VCM"}))
        ->allow_extra_args(false);
    app.add_option("--log", options.log_file, "Write every message to this file as well")->type_name("FILE");
    app.add_flag("--quiet", options.is_quiet, "Show only warnings, errors and the summary");
    const std::vector<const CLI::Option*> design_options = {
        sdc,
        app.add_option("--size", size, "With a design: tiles of the device; made to suit the design if not given")
            ->type_name("WxH"),
        app.add_option("--tracks", tracks,
                       fmt::format("With a design: wires that start in each tile and direction, {} to {}",
                                   DEV_MIN_TRACKS, DEV_MAX_TRACKS))
            ->type_name("N"),
        app.add_option("--seed", seed, "With a design: seed of the placer")->type_name("N")};
    app.set_version_flag("--version", "vormlin_fit " + ver_get_version());

    options.words = take_script_arguments(arguments);
    refuse_unknown_options(app, arguments);
    std::reverse(arguments.begin(), arguments.end()); // as CLI11 wants them
    app.parse(arguments);
    refuse_mixed_modes({{script, "-t"}, {shell, "-s"}, {eco, "--eco"}}, *input_option, design_options);

    using MODE = HOST_OPTIONS::MODE;
    options.mode = *script ? MODE::SCRIPT : *shell ? MODE::SHELL : *eco ? MODE::ECO : MODE::FIT;
    if (options.mode == MODE::FIT && gen_tolower(std::filesystem::path(input).extension().string()) == ".sdc")
        throw USER_ERROR("{} holds timing constraints, not a design: give the design's BLIF file, and the constraints "
                         "with --sdc {}",
                         gen_printable(input), gen_printable(input));
    if (*input_option)
        options.words = {input};
    else if (!*script && !*shell)
        throw CLI::RequiredError(*eco ? "The project" : "A design, -t or -s");
    for (const std::string& setting : settings)
        options.settings.push_back(split_setting(setting));
    read_device(size, tracks, seed, options);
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
    } catch (const USER_ERROR& error) {
        msg_error("{} (see vormlin_fit --help)", error.what());
        options.exit_status = WRONG_USAGE_STATUS;
    }
    return options;
}
