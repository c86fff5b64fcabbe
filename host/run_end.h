#pragma once

// How a run ends, whichever way it ends: a script or piped input that comes to its end, `exit` with any status and
// inside any command, the end of vormlin_fit, and a plain tclsh that loaded the host's package. Each reaches Tcl_Exit,
// and there alone a loaded design's changes that are not committed are said to be dropped, past any capture of
// messages, and a status that would read as success becomes 1.

// Takes the place of Tcl's own end of the process; the host's package does it as it loads.
void host_take_run_end();
