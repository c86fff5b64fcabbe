#include "host/shell.h"

#include "host/design_guard.h"
#include "host/run_end.h"
#include "platform/core/messages.h"
#include "platform/core/scope_guard.h"
#include "platform/core/text.h"
#include "platform/core/user_error.h"
#include "platform/project/uncommitted_changes.h"
#include "platform/tcl/cancel.h"
#include "platform/tcl/interpreter.h"
#include "platform/tcl/package.h"
#include "platform/tcl/unknown_command.h"

#include <editline/readline.h>
#include <fcntl.h>
#include <fmt/ranges.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

namespace {

constexpr int HISTORY_SIZE = 500;

volatile std::sig_atomic_t l_interrupted = 0;

// Ctrl-C at the prompt drops the line being typed.
class INTERRUPT_AT_PROMPT {
public:
    INTERRUPT_AT_PROMPT()
    {
        struct sigaction action = {};
        action.sa_handler = [](int) { l_interrupted = 1; };
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_previous); // no SA_RESTART, so that the read returns
    }
    ~INTERRUPT_AT_PROMPT() { sigaction(SIGINT, &m_previous, nullptr); }
    INTERRUPT_AT_PROMPT(const INTERRUPT_AT_PROMPT&) = delete;
    INTERRUPT_AT_PROMPT& operator=(const INTERRUPT_AT_PROMPT&) = delete;

private:
    struct sigaction m_previous = {};
};

// Ctrl-C while a command runs cancels it. Tcl stops evaluating; the platform's commands stop where they look
// (atcl_stop_if_cancelled), and their guards take back what they did, or else say that it came too late. A second
// Ctrl-C before the first has taken effect ends the process, saying what it drops.
class INTERRUPT_WHILE_RUNNING {
public:
    // For the whole of a typed session, so that no Ctrl-C between the prompt and a command meets Tcl's default.
    // `leaving` says what a second Ctrl-C ends.
    INTERRUPT_WHILE_RUNNING(Tcl_Interp* interp, const char* leaving) : m_async(Tcl_AsyncCreate(cancel, interp))
    {
        s_async = m_async;
        s_leaving = leaving;
        struct sigaction action = {};
        action.sa_handler = on_interrupt;
        action.sa_flags = SA_RESTART; // a command's own reads and writes go on until it stops
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_previous);
    }
    ~INTERRUPT_WHILE_RUNNING()
    {
        sigaction(SIGINT, &m_previous, nullptr);
        s_async = nullptr;
        Tcl_AsyncDelete(m_async);
    }
    INTERRUPT_WHILE_RUNNING(const INTERRUPT_WHILE_RUNNING&) = delete;
    INTERRUPT_WHILE_RUNNING& operator=(const INTERRUPT_WHILE_RUNNING&) = delete;

    // Spans one command, the only time when a Ctrl-C has something to cancel.
    class COMMAND {
    public:
        COMMAND()
        {
            s_is_pending = 0;
            s_command = s_command + 1;
            s_is_running = 1;
        }
        ~COMMAND() { s_is_running = 0; }
        COMMAND(const COMMAND&) = delete;
        COMMAND& operator=(const COMMAND&) = delete;

        bool was_interrupted() const { return s_is_pending != 0; }
    };

private:
    // Only what a signal handler may do: Tcl_AsyncMark, write and raise.
    static void on_interrupt(int)
    {
        if (!s_is_running)
            return;
        if (s_is_pending)
            leave();
        s_is_pending = 1;
        s_interrupted_command = s_command;
        Tcl_AsyncMark(s_async);
    }

    static void leave()
    {
        host_say_what_ending_drops("\nWarning: Interrupted again", s_leaving, true);
        signal(SIGINT, SIG_DFL);
        raise(SIGINT); // on return from the handler
    }

    // Where Tcl has stopped to take it, on the interpreter's thread. One that reaches Tcl only once its command has
    // ended has nothing left to cancel.
    static int cancel(ClientData data, Tcl_Interp*, int code)
    {
        if (s_is_running && s_interrupted_command == s_command)
            atcl_ask_to_stop(static_cast<Tcl_Interp*>(data), INTERRUPTED);
        return code;
    }

    static constexpr std::string_view INTERRUPTED = "Interrupted by Ctrl-C";
    static inline Tcl_AsyncHandler s_async = nullptr;
    static inline const char* s_leaving = "";
    static inline volatile std::sig_atomic_t s_is_running = 0;
    static inline volatile std::sig_atomic_t s_is_pending = 0;
    static inline volatile std::sig_atomic_t s_command = 0;
    static inline volatile std::sig_atomic_t s_interrupted_command = 0;

    Tcl_AsyncHandler m_async;
    struct sigaction m_previous = {};
};

std::filesystem::path history_path()
{
    const char* home = std::getenv("HOME");
    return home && *home ? std::filesystem::path(home) / ".vormlin_history" : std::filesystem::path();
}

// A pipe or a device in the place of the file would keep the shell waiting, as a reader or a writer of any file would.
bool is_kept_in_file(const std::filesystem::path& path)
{
    std::error_code unknown;
    const std::filesystem::file_status status = std::filesystem::status(path, unknown);
    return !std::filesystem::exists(status) || std::filesystem::is_regular_file(status);
}

// Where the history of typed commands is kept between sessions; none without a home directory, or without a file
// there to keep it in.
std::string history_file()
{
    const std::filesystem::path path = history_path();
    return !path.empty() && is_kept_in_file(path) ? path.string() : std::string();
}

void load_history()
{
    stifle_history(HISTORY_SIZE);
    if (const std::filesystem::path path = history_path(); !path.empty() && !is_kept_in_file(path))
        msg_warning("No history of commands is kept: {} is no regular file", path.string());
    if (const std::string file = history_file(); !file.empty())
        read_history(file.c_str());
}

// Written after each line, since `exit` leaves without returning here. Others cannot read what was typed.
void store_history()
{
    const std::string file = history_file();
    if (file.empty())
        return;
    if (const int created = open(file.c_str(), O_WRONLY | O_CREAT, 0600); created >= 0)
        close(created);
    write_history(file.c_str());
}

enum class LINE_END { TYPED, INTERRUPTED, END_OF_INPUT };

LINE_END read_line(bool is_typed, const char* prompt, std::string& text)
{
    if (!is_typed)
        return std::getline(std::cin, text) ? LINE_END::TYPED : LINE_END::END_OF_INPUT;
    l_interrupted = 0;
    const INTERRUPT_AT_PROMPT interrupts;
    const std::unique_ptr<char, void (*)(void*)> line(readline(prompt), std::free);
    if (l_interrupted) {
        std::cout << std::endl;
        return LINE_END::INTERRUPTED;
    }
    if (!line) {
        std::cout << std::endl; // the prompt's line is left open
        return LINE_END::END_OF_INPUT;
    }
    if (*line) {
        add_history(line.get());
        store_history();
    }
    text = line.get();
    return LINE_END::TYPED;
}

// At the end of the input an unfinished command is answered as it is, so that Tcl says what it lacks.
// Nothing is answered for an interrupted command.
std::optional<std::string> read_command(bool is_typed)
{
    std::string command;
    std::string line;
    while (true) {
        switch (read_line(is_typed, command.empty() ? "vormlin> " : "> ", line)) {
        case LINE_END::INTERRUPTED: return std::string();
        case LINE_END::END_OF_INPUT: return command.empty() ? std::nullopt : std::optional(command);
        case LINE_END::TYPED: break;
        }
        command += line + "\n";
        if (Tcl_CommandComplete(command.c_str()))
            return command;
    }
}

// Some commands fail without a result, having posted a message of their own.
std::string error_text(Tcl_Interp* interp)
{
    const std::string result = atcl_get_result(interp);
    return result.empty() ? "the command failed" : result;
}

Tcl_Interp* l_completing_interp = nullptr;

// The names that begin with the typed text, one for each call of a round that starts at state 0.
char* next_command_name(const char* text, int state)
{
    static std::vector<std::string> matches;
    static size_t next = 0;
    if (state == 0) {
        matches.clear();
        next = 0;
        for (std::string& name : atcl_command_names(l_completing_interp))
            if (name.starts_with(text) && !name.starts_with("::"))
                matches.push_back(std::move(name));
        std::ranges::sort(matches);
        matches.erase(std::unique(matches.begin(), matches.end()), matches.end());
    }
    return next < matches.size() ? strdup(matches[next++].c_str()) : nullptr;
}

// Tab completes the name of a command where one begins: at the start of the line, or after [ or ;. Elsewhere it
// completes file names, as a shell does.
char** complete(const char* text, int start, int /*end*/)
{
    const std::string_view before(rl_line_buffer, static_cast<size_t>(start));
    const size_t last = before.find_last_not_of(" \t");
    if (last != std::string_view::npos && before[last] != '[' && before[last] != ';')
        return nullptr;
    rl_attempted_completion_over = 1;
    return rl_completion_matches(text, next_command_name);
}

void complete_commands_of(Tcl_Interp* interp)
{
    l_completing_interp = interp;
    rl_attempted_completion_function = complete;
}

// Takes the place of `exit`, and lets the owner decide first: to leave with a status, or to stay.
class EXIT_HOOK {
public:
    using DECIDE = std::function<std::optional<int>(int status)>;

    EXIT_HOOK(Tcl_Interp* interp, DECIDE decide) : m_interp(interp), m_decide(std::move(decide))
    {
        Tcl_GetCommandInfo(interp, "exit", &m_exit);
        Tcl_CreateObjCommand(interp, "exit", leave, this, nullptr);
    }
    ~EXIT_HOOK() { Tcl_CreateObjCommand(m_interp, "exit", m_exit.objProc, m_exit.objClientData, nullptr); }
    EXIT_HOOK(const EXIT_HOOK&) = delete;
    EXIT_HOOK& operator=(const EXIT_HOOK&) = delete;

private:
    static int leave(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
    {
        const auto* hook = static_cast<const EXIT_HOOK*>(data);
        int status = 0;
        if (objc > 2 || (objc == 2 && Tcl_GetIntFromObj(nullptr, objv[1], &status) != TCL_OK))
            return hook->exit(interp, objc, objv); // which says what is wrong with the call
        const std::optional<int> decided = hook->m_decide(status);
        if (!decided)
            return TCL_OK;
        const ATCL_HELD_OBJECT words(atcl_new_list({"exit", std::to_string(*decided)}));
        Tcl_Obj** decided_objv = nullptr;
        Tcl_ListObjGetElements(nullptr, words.get(), &objc, &decided_objv);
        return hook->exit(interp, objc, decided_objv);
    }

    int exit(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) const
    {
        return m_exit.objProc(m_exit.objClientData, interp, objc, objv);
    }

    Tcl_Interp* m_interp;
    DECIDE m_decide;
    Tcl_CmdInfo m_exit = {};
};

// Leaving with changes that are not committed warns, and then leaving at the very next command drops them and leaves,
// as the user was told.
class LEAVING {
public:
    explicit LEAVING(Tcl_Interp* interp)
        : m_interp(interp),
          m_hook(interp, [this](int status) { return would_lose_changes() ? std::nullopt : std::optional(status); })
    {
    }

    // For each command read, and for each end of the input.
    void next_step() { ++m_step; }

    // True when the user was warned instead.
    bool would_lose_changes()
    {
        if (qhd_uncommitted_changes() == 0)
            return false;
        if (m_warned_step + 1 == m_step) {
            eval_words(m_interp, {"delete_fitter_netlist"});
            return false;
        }
        m_warned_step = m_step;
        msg_warning("The loaded design has changes that are not committed: {} stores them. Leave again to drop them",
                    host_commit_command());
        return true;
    }

private:
    Tcl_Interp* m_interp;
    EXIT_HOOK m_hook;
    int64_t m_step = 0;
    int64_t m_warned_step = -2;
};

int evaluate(Tcl_Interp* interp, const std::string& command, bool is_typed)
{
    std::optional<INTERRUPT_WHILE_RUNNING::COMMAND> running;
    if (is_typed)
        running.emplace();
    const int code = Tcl_EvalEx(interp, command.data(), static_cast<int>(command.size()), TCL_EVAL_GLOBAL);
    if (running && running->was_interrupted()) {
        atcl_end_cancel(interp);
        std::cout << std::endl; // past the ^C that the terminal showed
    }
    return code;
}

// The line of the script, and where an error inside a procedure or a file that the script sourced was raised.
void report_script_error(Tcl_Interp* interp, const std::string& script)
{
    const char* info = Tcl_GetVar2(interp, "errorInfo", nullptr, TCL_GLOBAL_ONLY);
    const std::string trace = info ? info : "";
    if (Tcl_GetErrorLine(interp) == 0) // the file could not be read
        msg_error("{}", error_text(interp));
    else
        msg_error("{}:{}: {}", script, Tcl_GetErrorLine(interp), error_text(interp));
    const bool is_deeper = trace.find("\n    (procedure ") != std::string::npos ||
                           trace.find("\n    (file ") != trace.rfind("\n    (file ");
    if (!is_deeper)
        return;
    // The first lines are the reason, which is shown above.
    std::istringstream lines(trace);
    std::string line;
    for (long reason_lines = std::ranges::count(atcl_get_result(interp), '\n') + 1; reason_lines > 0; --reason_lines)
        std::getline(lines, line);
    while (std::getline(lines, line))
        msg_error("{}", line);
}

} // namespace

bool host_run_script(Tcl_Interp* interp, const std::string& script, const std::vector<std::string>& arguments)
{
    eval_words(interp, {"set", "argv0", script});
    eval_words(interp, {"set", "argv", atcl_join_list(arguments)});
    eval_words(interp, {"set", "argc", std::to_string(arguments.size())});

    Tcl_SetErrorLine(interp, 0);
    const int code = atcl_eval_file(interp, script);
    if (code != TCL_OK)
        report_script_error(interp, script);
    return code == TCL_OK;
}

void host_run_ending_at_exit(Tcl_Interp* interp, const std::function<void()>& run,
                             const std::function<void(int status)>& ending)
{
    const EXIT_HOOK leaving(interp, [interp, &ending](int status) -> std::optional<int> {
        if (status == 0 && atcl_end_script(interp))
            return std::nullopt;
        if (ending)
            ending(status);
        return status;
    });
    run();
}

void host_run_interruptibly(Tcl_Interp* interp, const std::function<void()>& run)
{
    const INTERRUPT_WHILE_RUNNING interrupts(interp, "the fit ends at once");
    const INTERRUPT_WHILE_RUNNING::COMMAND running;
    const SCOPE_GUARD end_cancel([&] {
        if (running.was_interrupted())
            atcl_end_cancel(interp);
    });
    run();
}

bool host_run_shell(Tcl_Interp* interp)
{
    const bool is_typed = isatty(STDIN_FILENO) != 0;
    std::optional<LEAVING> leaving;
    std::optional<INTERRUPT_WHILE_RUNNING> interrupts;
    if (is_typed) {
        host_end_by_signals("the shell ends");
        interrupts.emplace(interp, "the shell ends");
        load_history();
        complete_commands_of(interp);
        leaving.emplace(interp);
    }
    bool had_error = false;
    while (true) {
        const std::optional<std::string> command = read_command(is_typed);
        if (command && command->empty())
            continue; // interrupted
        if (leaving)
            leaving->next_step();
        if (!command) {
            if (leaving && leaving->would_lose_changes())
                continue;
            break;
        }
        const MSG_ERROR_WATCH posted;
        if (evaluate(interp, *command, is_typed) != TCL_OK) {
            // A refusal that posted its reason as an error has said it already.
            if (const std::string reason = error_text(interp); reason != posted.first_error())
                msg_error("{}", reason);
            had_error = true;
        } else if (const std::string result = atcl_get_result(interp); !result.empty()) {
            eval_words(interp, {"puts", result});
        }
        eval_words(interp, {"flush", "stdout"});
    }
    return is_typed || !had_error;
}
