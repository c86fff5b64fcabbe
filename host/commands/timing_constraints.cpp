#include "host/commands/timing_objects.h"
#include "platform/core/files.h"
#include "platform/core/messages.h"
#include "platform/core/text.h"
#include "platform/core/user_error.h"
#include "platform/project/qhd_database.h"
#include "platform/project/qhd_project.h"
#include "platform/tcl/cancel.h"
#include "platform/tcl/package.h"
#include "platform/tcl/script_call.h"
#include "platform/tcl/unknown_command.h"
#include "platform/timing/tdb_manager.h"

#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

namespace {

using KIND = SDC_OBJECT::KIND;

/// What the progress line of the load that the constraints need says that it is for.
constexpr std::string_view FOR_CONSTRAINTS = "its timing constraints";

/// Keeps every sum of times within PICOSECONDS.
constexpr double MAX_NANOSECONDS = 100'000;

/// While a file is read, its commands change only the timer's constraints. The project takes them all, or none.
/// A file that reads itself, directly or by way of others, is refused at once, so that its error does not hold a
/// prefix for each of a thousand levels.
std::vector<std::filesystem::path> l_files_being_read;
/// The same files as read_sdc was given them, as its errors and the warnings of their commands name them.
std::vector<std::string> l_paths_being_read;
/// What the files have made of the constraints so far. A command that reads the design anew, after the file changed
/// the project, gives the timer the project's constraints, which do not have them yet.
SDC_CONSTRAINTS l_read_constraints;

/// A warning of a command that a constraints file runs says where the file has it, as its errors do.
void warn(const ATCL_ARGS& args, std::string_view text)
{
    const std::optional<ATCL_SCRIPT_CALL> call =
        l_paths_being_read.empty() ? std::nullopt : atcl_innermost_script_call(args.interp());
    if (call)
        msg_warning("{}:{}: {}", l_paths_being_read.back(), call->line, text);
    else
        msg_warning("{}", text);
}

PICOSECONDS to_picoseconds(const ATCL_ARGS& args, double nanoseconds)
{
    if (!(std::abs(nanoseconds) <= MAX_NANOSECONDS))
        throw USER_ERROR("{}: a time must lie within {} ns", args.command().name, MAX_NANOSECONDS);
    return static_cast<PICOSECONDS>(std::lround(nanoseconds * 1000));
}

PICOSECONDS get_time(const ATCL_ARGS& args, std::string_view option)
{
    return to_picoseconds(args, *args.get_double_arg_option(option));
}

/// Whether a value is meant for `flag`: it is given, or else `other` is not either.
bool is_meant_for(const ATCL_ARGS& args, std::string_view flag, std::string_view other)
{
    return args.is_option_given(flag) || !args.is_option_given(other);
}

std::optional<PICOSECONDS> get_time_for(const ATCL_ARGS& args, std::string_view option, std::string_view flag,
                                        std::string_view other)
{
    return is_meant_for(args, flag, other) ? std::optional(get_time(args, option)) : std::nullopt;
}

/// A record that is given again moves to the end, so that a file can be read any number of times.
template <class RECORD>
void append(std::vector<RECORD>& records, RECORD record)
{
    std::erase(records, record);
    records.push_back(std::move(record));
}

template <void (*EDIT)(const ATCL_ARGS&, SDC_CONSTRAINTS&)>
int edit_constraints(ATCL_ARGS& args)
{
    const QHD_DESIGN_SCOPE design(FOR_CONSTRAINTS);
    if (!l_files_being_read.empty())
        TDB_MANAGER::get()->set_constraints(l_read_constraints);
    SDC_CONSTRAINTS constraints = TDB_MANAGER::get()->get_constraints();
    EDIT(args, constraints);
    if (!l_files_being_read.empty()) {
        l_read_constraints = constraints;
        TDB_MANAGER::get()->set_constraints(std::move(constraints));
    } else
        QHD_PROJECT::current().set_timing_constraints(std::move(constraints));
    return args.ok();
}

void read_waveform(const ATCL_ARGS& args, SDC_CLOCK& clock)
{
    std::vector<PICOSECONDS> edges;
    for (const std::string& word : args.get_mult_arg_option("waveform")) {
        double time = 0;
        if (Tcl_GetDouble(nullptr, word.c_str(), &time) != TCL_OK)
            throw USER_ERROR("create_clock: \"{}\" in -waveform is no time", word);
        edges.push_back(to_picoseconds(args, time));
    }
    if (edges.size() != 2 || edges[1] <= edges[0] || edges[1] - edges[0] >= clock.period)
        throw USER_ERROR("create_clock: -waveform needs a rise and then a fall less than a period later");
    clock.rise = edges[0];
    clock.fall = edges[1];
}

void create_clock(const ATCL_ARGS& args, SDC_CONSTRAINTS& constraints)
{
    SDC_CLOCK clock{args.get_one_arg_option("name"), get_time(args, "period"),
                    get_timing_objects(args, "sources", {KIND::PORT, KIND::CELL})};
    if (clock.period < 2)
        throw USER_ERROR("create_clock: -period must be at least 0.002");
    if (clock.name.empty() && clock.sources.empty())
        throw USER_ERROR("create_clock: a clock needs a source or a -name");
    if (clock.name.empty())
        clock.name = clock.sources.front().pattern;
    if (args.is_option_given("waveform"))
        read_waveform(args, clock);

    // A new clock takes its sources from the older ones; one that is left with none goes.
    const auto is_taken = [&](const SDC_OBJECT& source) {
        return std::any_of(clock.sources.begin(), clock.sources.end(),
                           [&](const SDC_OBJECT& own) { return sdc_matches(own.pattern, source.pattern); });
    };
    std::vector<SDC_CLOCK> clocks;
    for (SDC_CLOCK& older : constraints.clocks) {
        const bool has_lost_sources = !args.is_option_given("add") && std::erase_if(older.sources, is_taken) > 0;
        if (older.name != clock.name && !(has_lost_sources && older.sources.empty()))
            clocks.push_back(std::move(older));
    }
    clocks.push_back(std::move(clock));
    constraints.clocks = std::move(clocks);
}

void set_clock_latency(const ATCL_ARGS& args, SDC_CONSTRAINTS& constraints)
{
    append(constraints.latencies,
           {get_timing_objects(args, "objects", {KIND::CLOCK, KIND::CELL}), get_time(args, "latency")});
}

void set_clock_uncertainty(const ATCL_ARGS& args, SDC_CONSTRAINTS& constraints)
{
    if (args.is_option_given("clocks") && args.is_option_given("from"))
        throw USER_ERROR("set_clock_uncertainty: give either clocks, or -from and -to");
    // A margin below zero would hand slack to every path that it covers.
    if (get_time(args, "uncertainty") < 0)
        throw USER_ERROR("set_clock_uncertainty: the uncertainty must not be negative");
    append(constraints.uncertainties,
           {get_timing_objects(args, "from", {KIND::CLOCK}),
            get_timing_objects(args, args.is_option_given("to") ? "to" : "clocks", {KIND::CLOCK}),
            get_time_for(args, "uncertainty", "setup", "hold"), get_time_for(args, "uncertainty", "hold", "setup")});
}

SDC_PORT_DELAY get_port_delay(const ATCL_ARGS& args, bool is_output)
{
    const SDC_OBJECTS clock = get_timing_objects(args, "clock", {KIND::CLOCK});
    const std::vector<std::string> clocks = timing_object_names(KIND::CLOCK);
    if (clock.size() != 1 || std::find(clocks.begin(), clocks.end(), clock.front().pattern) == clocks.end())
        throw USER_ERROR("{}: -clock needs the name of one clock", args.command().name);

    SDC_OBJECTS ports = get_timing_objects(args, "ports", {KIND::PORT});
    for (const SDC_OBJECT& port : ports)
        if (!timing_port_names(is_output).matches(port.pattern))
            throw USER_ERROR("{}: \"{}\" is no {} port", args.command().name, port.pattern,
                             is_output ? "output" : "input");
    return {std::move(ports),
            clock.front().pattern,
            get_time_for(args, "delay", "min", "max"),
            get_time_for(args, "delay", "max", "min"),
            args.is_option_given("clock_fall"),
            args.is_option_given("add_delay")};
}

void set_input_delay(const ATCL_ARGS& args, SDC_CONSTRAINTS& constraints)
{
    append(constraints.input_delays, get_port_delay(args, false));
}

void set_output_delay(const ATCL_ARGS& args, SDC_CONSTRAINTS& constraints)
{
    append(constraints.output_delays, get_port_delay(args, true));
}

SDC_EXCEPTION get_paths(const ATCL_ARGS& args)
{
    return {get_timing_objects(args, "from", {KIND::CLOCK, KIND::PORT, KIND::CELL}),
            get_timing_objects(args, "to", {KIND::CLOCK, KIND::PORT, KIND::CELL}),
            get_timing_objects(args, "through", {KIND::PORT, KIND::CELL})};
}

void set_false_path(const ATCL_ARGS& args, SDC_CONSTRAINTS& constraints)
{
    SDC_EXCEPTION exception = get_paths(args);
    exception.cuts_setup = is_meant_for(args, "setup", "hold");
    exception.cuts_hold = is_meant_for(args, "hold", "setup");
    append(constraints.exceptions, std::move(exception));
}

void set_min_delay(const ATCL_ARGS& args, SDC_CONSTRAINTS& constraints)
{
    SDC_EXCEPTION exception = get_paths(args);
    exception.min_delay = get_time(args, "delay");
    append(constraints.exceptions, std::move(exception));
}

int source_file(Tcl_Interp* interp, const std::string& path)
{
    std::error_code unknown;
    const std::filesystem::path file = std::filesystem::weakly_canonical(path, unknown);
    if (std::ranges::find(l_files_being_read, file) != l_files_being_read.end())
        throw USER_ERROR("read_sdc: {} is being read already, and would read itself without end", path);
    l_files_being_read.push_back(file);
    l_paths_being_read.push_back(path);
    const ATCL_USER_SCRIPT_SPAN script(interp);
    const int code = Tcl_EvalFile(interp, path.c_str());
    l_files_being_read.pop_back();
    l_paths_being_read.pop_back();
    return code;
}

constexpr std::string_view NOT_SUPPORTED = "is an SDC command that is not supported";
constexpr std::string_view SUPPORTED_ONES = "docs/timing.md lists those that are";

/// SDC commands that a file in the usual SDC may hold and that nothing here does.
const ATCL_UNSUPPORTED_COMMANDS
    l_unsupported({"all_registers",
                   "create_generated_clock",
                   "create_voltage_area",
                   "current_instance",
                   "get_lib_cells",
                   "get_lib_pins",
                   "get_libs",
                   "get_nets",
                   "get_pins",
                   "group_path",
                   "set_case_analysis",
                   "set_clock_gating_check",
                   "set_clock_groups",
                   "set_clock_sense",
                   "set_clock_transition",
                   "set_data_check",
                   "set_disable_timing",
                   "set_drive",
                   "set_fanout_load",
                   "set_hierarchy_separator",
                   "set_ideal_latency",
                   "set_ideal_network",
                   "set_ideal_transition",
                   "set_level_shifter_strategy",
                   "set_level_shifter_threshold",
                   "set_logic_dc",
                   "set_logic_one",
                   "set_logic_zero",
                   "set_max_area",
                   "set_max_capacitance",
                   "set_max_delay",
                   "set_max_dynamic_power",
                   "set_max_leakage_power",
                   "set_max_time_borrow",
                   "set_max_transition",
                   "set_min_capacitance",
                   "set_min_porosity",
                   "set_min_pulse_width",
                   "set_multicycle_path",
                   "set_operating_conditions",
                   "set_port_fanout_number",
                   "set_resistance",
                   "set_sense",
                   "set_timing_derate",
                   "set_voltage",
                   "set_wire_load_min_block_size",
                   "set_wire_load_mode",
                   "set_wire_load_model",
                   "set_wire_load_selection_group"},
                  "is an SDC command that is not supported: docs/timing.md lists those that are");

struct UNSUPPORTED_USE {
    int line;
    std::string name;
};

/// The commands of a script, and those in the brackets of their words, that are SDC commands which no command here
/// answers to. Bodies in braces are left to the unknown command, and so is a script that Tcl cannot parse.
void find_unsupported(Tcl_Interp* interp, std::string_view file, std::string_view script,
                      std::vector<UNSUPPORTED_USE>& found)
{
    const auto line_at = [file](const char* where) {
        return static_cast<int>(std::count(file.data(), where, '\n')) + 1;
    };
    const char* next = script.data();
    const char* const end = script.data() + script.size();
    while (next < end) {
        Tcl_Parse parse;
        if (Tcl_ParseCommand(nullptr, next, static_cast<int>(end - next), 0, &parse) != TCL_OK)
            return;
        const std::span<const Tcl_Token> tokens(parse.tokenPtr, static_cast<size_t>(parse.numTokens));
        if (parse.numWords > 0 && tokens[0].type == TCL_TOKEN_SIMPLE_WORD) {
            const std::string name(tokens[1].start, static_cast<size_t>(tokens[1].size));
            if (l_unsupported.declares(name) && !Tcl_FindCommand(interp, name.c_str(), nullptr, 0))
                found.push_back({line_at(parse.commandStart), name});
        }
        for (const Tcl_Token& token : tokens)
            if (token.type == TCL_TOKEN_COMMAND)
                find_unsupported(interp, file, std::string_view(token.start + 1, static_cast<size_t>(token.size - 2)),
                                 found);
        next = parse.commandStart + parse.commandSize;
        Tcl_FreeParse(&parse);
    }
}

/// A file that uses SDC commands which are not supported is refused before any of it runs, with all of them, so that
/// one run shows what a file needs.
void refuse_unsupported(Tcl_Interp* interp, const std::string& path)
{
    constexpr size_t MOST_NAMED = 10;
    std::error_code unreadable;
    if (!std::filesystem::is_regular_file(path, unreadable))
        return; // Tcl says why it cannot read it
    const std::string file = fio_read_file(path);
    std::vector<UNSUPPORTED_USE> found;
    find_unsupported(interp, file, file, found);
    if (found.empty())
        return;
    std::vector<std::string> others;
    for (const UNSUPPORTED_USE& use : std::span(found).subspan(1, std::min(found.size() - 1, MOST_NAMED)))
        others.push_back(fmt::format("{} on line {}", use.name, use.line));
    if (found.size() > MOST_NAMED + 1)
        others.push_back(fmt::format("{} more", found.size() - MOST_NAMED - 1));
    throw USER_ERROR("{}:{}: {} {}{}: {}", path, found.front().line, found.front().name, NOT_SUPPORTED,
                     others.empty() ? "" : fmt::format(", nor are {}", fmt::join(others, ", ")), SUPPORTED_ONES);
}

/// A Tcl error may quote much of what was read; the user sees its first line.
std::string_view first_line_of(std::string_view fault)
{
    return fault.substr(0, fault.find('\n'));
}

// Its commands load the design when the first of them needs it, and share that load.
int read_sdc(ATCL_ARGS& args)
{
    const std::string& path = args.get_one_arg_option("file");
    atcl_check_script_file(path);
    refuse_unsupported(args.interp(), path);
    if (l_files_being_read.empty())
        l_read_constraints = TDB_MANAGER::get()->get_constraints();
    SDC_CONSTRAINTS before = l_read_constraints;
    if (source_file(args.interp(), path) != TCL_OK) {
        l_read_constraints = before;
        TDB_MANAGER::get()->set_constraints(std::move(before));
        const std::string result = atcl_get_result(args.interp());
        const std::string_view fault = first_line_of(result);
        std::error_code unreadable;
        if (!std::filesystem::is_regular_file(path, unreadable))
            throw USER_ERROR("read_sdc: {}", fault);
        throw USER_ERROR("{}:{}: {}", path, Tcl_GetErrorLine(args.interp()), fault);
    }
    if (l_files_being_read.empty())
        QHD_PROJECT::current().set_timing_constraints(l_read_constraints);
    else
        TDB_MANAGER::get()->set_constraints(l_read_constraints);
    return args.ok();
}

/// "; the closest port is clk", for a name without wild characters that is near one of the names.
std::string closest_phrase(KIND kind, const std::string& pattern, const std::vector<std::string>& names)
{
    if (pattern.find_first_of("*?") != std::string::npos)
        return {};
    const std::vector<std::string> closest = gen_closest_words(pattern, names, 1);
    return closest.empty() ? std::string()
                           : "; " + gen_closest_phrase(closest, "the closest", timing_kinds_text({kind}));
}

/// Answers the names that fit a pattern, and warns of a pattern that none fits.
int answer_matches(const ATCL_ARGS& args, KIND kind, const TIMING_NAMES& known)
{
    const auto patterns = atcl_split_list(args.is_option_given("patterns") ? args.get_one_arg_option("patterns") : "*");
    if (!patterns)
        throw USER_ERROR("{}: the patterns are no list", args.command().name);
    const std::vector<std::string>& names = known.get();
    std::vector<std::string> matches;
    std::set<size_t> listed;
    const auto list = [&](size_t index) {
        if (listed.insert(index).second)
            matches.push_back(names[index]);
    };
    for (const std::string& pattern : *patterns) {
        bool has_match = pattern == "*";
        if (pattern.find_first_of("*?") == std::string::npos) {
            const std::optional<size_t> place = known.find(pattern);
            if (place)
                list(*place);
            has_match |= place.has_value();
        } else {
            for (size_t index = 0; index < names.size(); ++index) {
                if (sdc_matches(pattern, names[index])) {
                    list(index);
                    has_match = true;
                }
            }
        }
        if (!has_match)
            warn(args, fmt::format("{}: nothing matches \"{}\"{}", args.command().name, pattern,
                                   closest_phrase(kind, pattern, names)));
    }
    return answer_with_collection(args, kind, matches);
}

template <KIND WANTED>
int get_objects(ATCL_ARGS& args)
{
    const QHD_DESIGN_SCOPE design(FOR_CONSTRAINTS);
    return answer_matches(args, WANTED, timing_names(WANTED));
}

template <bool OUTPUTS>
int all_ports(ATCL_ARGS& args)
{
    const QHD_DESIGN_SCOPE design(FOR_CONSTRAINTS);
    return answer_with_collection(args, KIND::PORT, timing_port_names(OUTPUTS).get());
}

int all_clocks(ATCL_ARGS& args)
{
    const QHD_DESIGN_SCOPE design(FOR_CONSTRAINTS);
    return answer_with_collection(args, KIND::CLOCK, timing_names(KIND::CLOCK).get());
}

/// SDC commands that a usual file holds and that cannot change timing on this device, with the reason. Each is taken
/// with a warning that says so, and a file that holds them fits as it stands.
constexpr std::pair<std::string_view, std::string_view> WITHOUT_EFFECT[] = {
    {"current_design", "the constraints are those of the project's one design"},
    {"set_units", "the only units that count here are those of time, and they are nanoseconds"},
    {"set_propagated_clock", "clocks are always propagated"},
    {"set_load", "the device has no loads"},
    {"set_max_fanout", "the device has no fanout rules"},
    {"set_driving_cell", "the device has no drive strengths"},
    {"set_input_transition", "no delay here depends on a transition time"},
};

void warn_without_effect(const ATCL_ARGS& args)
{
    const std::string_view name = args.command().name;
    const auto* found = std::ranges::find(WITHOUT_EFFECT, name, &std::pair<std::string_view, std::string_view>::first);
    warn(args, fmt::format("{} changes no timing and is left out: {}", name, found->second));
}

int without_effect(ATCL_ARGS& args)
{
    warn_without_effect(args);
    return args.ok();
}

// Names the design that later commands constrain, and answers it; there is only the project's.
int current_design(ATCL_ARGS& args)
{
    warn_without_effect(args);
    if (args.is_option_given("design"))
        atcl_set_result(args.interp(), args.get_one_arg_option("design"));
    return args.ok();
}

// Units of time other than the system's own would change every time of the file, so they are refused.
int set_units(ATCL_ARGS& args)
{
    if (args.is_option_given("time")) {
        const std::string unit = gen_tolower(args.get_one_arg_option("time"));
        if (unit != "ns" && unit != "1ns")
            throw USER_ERROR("set_units: times are in nanoseconds here, so -time takes ns, not \"{}\"",
                             args.get_one_arg_option("time"));
    }
    warn_without_effect(args);
    return args.ok();
}

int foreach_in_collection(ATCL_ARGS& args)
{
    const std::array words{atcl_new_string("foreach"), args.get_object("variable"), args.get_object("collection"),
                           args.get_object("body")};
    Tcl_IncrRefCount(words[0]);
    const ATCL_USER_SCRIPT_SPAN body(args.interp());
    const int code = Tcl_EvalObjv(args.interp(), words.size(), words.data(), 0);
    Tcl_DecrRefCount(words[0]);
    return code;
}

std::vector<ATCL_OPTION> port_delay_options()
{
    return {atcl_text("clock", "The clock that times the ports").required(),
            atcl_flag("clock_fall", "Against the clock's falling edge"),
            atcl_flag("min", "Only the shortest delay, for hold"),
            atcl_flag("max", "Only the longest delay, for setup"),
            atcl_flag("add_delay", "Keeps the delays that the ports already have"),
            atcl_text("delay", "In nanoseconds").positional(),
            atcl_text("ports", "Names or patterns").positional()};
}

std::vector<ATCL_OPTION> with_path_options(std::vector<ATCL_OPTION> options)
{
    options.insert(
        options.begin(),
        {atcl_text("from", "Launching clocks, input ports or registers; a bare name is a clock if one has it"),
         atcl_text("through", "Cells on the way"), atcl_text("to", "Capturing clocks, output ports or registers")});
    return options;
}

ATCL_OPTION patterns_option()
{
    return atcl_text("patterns", "Names in which * and ? are wild; all by default").positional().optional();
}

const ATCL_GLOBAL_COMMANDS l_commands({
    {"read_sdc",
     read_sdc,
     "Adds the timing constraints of a file to the project's. A file with a fault adds none.",
     {atcl_text("file", "The SDC file").positional()}},
    {"create_clock",
     edit_constraints<create_clock>,
     "Defines a clock. Until the first is defined, every port that clocks a register has a 10 ns clock.",
     {atcl_text("period", "In nanoseconds").required(), atcl_text("name", "That of the first source by default"),
      atcl_list("waveform", "The times of the rising and the falling edge"),
      atcl_flag("add", "Keeps the other clocks of the sources"),
      atcl_text("sources", "Ports or cells; none for a virtual clock").positional().optional()}},
    {"set_clock_latency",
     edit_constraints<set_clock_latency>,
     "Delays a clock, or the clock of single registers, beyond what the clock network does.",
     {atcl_flag("source", "The delay lies outside the device; it counts the same"),
      atcl_text("latency", "In nanoseconds").positional(), atcl_text("objects", "Clocks or registers").positional()}},
    {"set_clock_uncertainty",
     edit_constraints<set_clock_uncertainty>,
     "Takes a margin off the slack of the paths that clocks capture.",
     {atcl_flag("setup", "Only for setup"), atcl_flag("hold", "Only for hold"), atcl_text("from", "Launching clocks"),
      atcl_text("to", "Capturing clocks"), atcl_text("uncertainty", "In nanoseconds, not below 0").positional(),
      atcl_text("clocks", "Capturing clocks").positional().optional()},
     {"to", "clocks"},
     {"from", "to", "clocks"}},
    {"set_input_delay", edit_constraints<set_input_delay>, "Says how long after a clock edge data reaches input ports.",
     port_delay_options()},
    {"set_output_delay", edit_constraints<set_output_delay>,
     "Says how long before a clock edge data must leave output ports.", port_delay_options()},
    {"set_false_path",
     edit_constraints<set_false_path>,
     "Takes paths out of the timing analysis.",
     with_path_options({atcl_flag("setup", "Only for setup"), atcl_flag("hold", "Only for hold")}),
     {},
     {"from", "through", "to"}},
    {"set_min_delay",
     edit_constraints<set_min_delay>,
     "Gives paths a minimum delay in place of their hold relationship.",
     with_path_options({atcl_text("delay", "In nanoseconds").positional()}),
     {},
     {"from", "through", "to"}},
    {"get_clocks", get_objects<KIND::CLOCK>, "Lists clocks.", {patterns_option()}},
    {"get_ports", get_objects<KIND::PORT>, "Lists ports of the device.", {patterns_option()}},
    {"get_cells", get_objects<KIND::CELL>, "Lists registers and other cells.", {patterns_option()}},
    {"all_clocks", all_clocks, "Lists the clocks."},
    {"all_inputs", all_ports<false>, "Lists the input ports."},
    {"all_outputs", all_ports<true>, "Lists the output ports."},
    {"current_design",
     current_design,
     "Changes nothing, with a warning: the constraints are those of the project's one design.",
     {atcl_text("design", "Name of a design").positional().optional()}},
    {"set_units",
     set_units,
     "Changes nothing, with a warning, where the time unit is nanoseconds, the one here; refuses any other.",
     {atcl_text("time", "ns"), atcl_text("capacitance", "Any unit; nothing here has loads"),
      atcl_text("resistance", "Any unit"), atcl_text("voltage", "Any unit"), atcl_text("current", "Any unit"),
      atcl_text("power", "Any unit")}},
    {"set_propagated_clock",
     without_effect,
     "Changes nothing, with a warning: clocks are always propagated.",
     {atcl_text("objects", "Clocks, ports or cells").positional()}},
    {"set_load",
     without_effect,
     "Changes nothing, with a warning: the device has no loads.",
     {atcl_flag("min", "For the shortest paths"), atcl_flag("max", "For the longest paths"),
      atcl_flag("pin_load", "A load of the pins"), atcl_flag("wire_load", "A load of the wires"),
      atcl_flag("subtract_pin_load", "Less the load of the pins"), atcl_text("capacitance", "The load").positional(),
      atcl_text("objects", "Ports or nets").positional()}},
    {"set_max_fanout",
     without_effect,
     "Changes nothing, with a warning: the device has no fanout rules.",
     {atcl_text("fanout", "The most sinks").positional(), atcl_text("objects", "Ports or designs").positional()}},
    {"set_driving_cell",
     without_effect,
     "Changes nothing, with a warning: the device has no drive strengths.",
     {atcl_text("lib_cell", "The cell"), atcl_text("library", "Its library"), atcl_text("pin", "Its output pin"),
      atcl_text("from_pin", "Its input pin"), atcl_text("multiply_by", "A factor of its drive"),
      atcl_flag("dont_scale", "Without scaling"), atcl_flag("no_design_rule", "Without its design rules"),
      atcl_text("input_transition_rise", "In nanoseconds"), atcl_text("input_transition_fall", "In nanoseconds"),
      atcl_text("clock", "The clock"), atcl_flag("clock_fall", "Its falling edge"), atcl_flag("rise", "For rises"),
      atcl_flag("fall", "For falls"), atcl_flag("min", "For the shortest paths"),
      atcl_flag("max", "For the longest paths"), atcl_text("objects", "Input ports").positional()}},
    {"set_input_transition",
     without_effect,
     "Changes nothing, with a warning: no delay here depends on a transition time.",
     {atcl_flag("rise", "For rises"), atcl_flag("fall", "For falls"), atcl_flag("min", "For the shortest paths"),
      atcl_flag("max", "For the longest paths"), atcl_text("clock", "The clock"),
      atcl_flag("clock_fall", "Its falling edge"), atcl_text("transition", "In nanoseconds").positional(),
      atcl_text("objects", "Input ports").positional()}},
    {"foreach_in_collection",
     foreach_in_collection,
     "Runs a script for each element of a collection.",
     {atcl_text("variable", "Takes each element").positional(), atcl_text("collection", "The elements").positional(),
      atcl_text("body", "The script").positional()}},
});

} // namespace
