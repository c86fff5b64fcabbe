#include "host/run_end.h"

#include "host/design_guard.h"
#include "platform/core/messages.h"
#include "platform/project/uncommitted_changes.h"

#include <tcl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <exception>

namespace {

// What the parent of the process reads of a status: its low byte, so that `exit 256` reads as success.
bool reads_as_success(int status)
{
    constexpr int READ_BITS = 0xff;
    return (status & READ_BITS) == 0;
}

// Nothing may pass through Tcl's C frames; where the changes cannot even be counted, the run fails all the same.
int status_at_end(int status)
{
    try {
        const int64_t changes = qhd_uncommitted_changes();
        if (changes == 0)
            return status;
        // Whatever captured messages is never given them back.
        msg_get_default_report().end_captures();
        msg_error("The script ends with changes to {} node(s) of the loaded design that are not committed, and drops "
                  "them: {} stores them, delete_fitter_netlist drops them",
                  changes, host_commit_command());
    } catch (const std::exception&) {
    }
    return reads_as_success(status) ? EXIT_FAILURE : status;
}

[[noreturn]] void end_run(ClientData data)
{
    const int status = status_at_end(static_cast<int>(reinterpret_cast<intptr_t>(data)));
    Tcl_SetExitProc(nullptr);
    Tcl_Exit(status);
    std::abort(); // Tcl_Exit does not return
}

// A line that a handler of a signal builds without allocating, cut where its buffer is full.
class SIGNAL_SAFE_LINE {
public:
    SIGNAL_SAFE_LINE& operator<<(std::string_view text)
    {
        const size_t taken = std::min(text.size(), ROOM - m_length);
        std::copy_n(text.begin(), taken, m_text + m_length);
        m_length += taken;
        return *this;
    }
    SIGNAL_SAFE_LINE& operator<<(int64_t number)
    {
        if (const auto [end, fault] = std::to_chars(m_text + m_length, m_text + ROOM, number); fault == std::errc())
            m_length = static_cast<size_t>(end - m_text);
        return *this;
    }
    void write_out() const { [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, m_text, m_length); }

private:
    static constexpr size_t ROOM = 256;
    char m_text[ROOM] = {};
    size_t m_length = 0;
};

const char* l_signal_ending = "the run ends";

void end_by_signal(int signal)
{
    // A Ctrl-C begins a line of its own, past the ^C that the terminal shows.
    host_say_what_ending_drops(signal == SIGINT ? "\nWarning: Interrupted by Ctrl-C" : "Warning: Terminated",
                               l_signal_ending, false);
    std::signal(signal, SIG_DFL);
    raise(signal); // on return from the handler, where the signal is no longer held back
}

} // namespace

void host_say_what_ending_drops(std::string_view start, std::string_view ending, bool is_said_without_changes)
{
    const int64_t changes = qhd_noted_uncommitted_changes();
    if (changes == 0 && !is_said_without_changes)
        return;
    SIGNAL_SAFE_LINE line;
    line << start << ", so " << ending;
    if (changes > 0)
        line << ", and drops the changes to " << changes << " node(s) of the loaded design that were not committed";
    line << "\n";
    line.write_out();
}

void host_end_by_signals(const char* ending)
{
    l_signal_ending = ending;
    struct sigaction action = {};
    action.sa_handler = end_by_signal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM})
        sigaction(signal, &action, nullptr);
}

void host_take_run_end()
{
    Tcl_SetExitProc(end_run);
}
