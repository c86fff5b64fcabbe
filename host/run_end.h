#pragma once

#include <string_view>

// How a run ends, whichever way it ends: a script or piped input that comes to its end, `exit` with any status and
// inside any command, the end of vormlin_fit, and a plain tclsh that loaded the host's package. Each reaches Tcl_Exit,
// and there alone a loaded design's changes that are not committed are said to be dropped, past any capture of
// messages, and a status that would read as success becomes 1. A signal that ends vormlin_fit says so too, as far as
// a handler of it may.

// Takes the place of Tcl's own end of the process; the host's package does it as it loads.
void host_take_run_end();

// Says how many nodes with changes that are not committed an ending drops: "START, so ENDING, and drops the changes to
// 3 node(s) ...", where START is "Warning: " and the cause. Without such changes it says "START, so ENDING", or nothing
// where `is_said_without_changes` is false. Only what a handler of a signal may do.
void host_say_what_ending_drops(std::string_view start, std::string_view ending, bool is_said_without_changes);

// A Ctrl-C or a SIGTERM that nothing else takes ends the process by the signal, once it has said what it drops.
// `ending` says what ends: the run, or the shell. vormlin_fit's alone: a plain tclsh keeps its own.
void host_end_by_signals(const char* ending);
