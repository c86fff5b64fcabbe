#pragma once

#include <tcl.h>

#include <optional>
#include <string>

// Where a script file called the command under way: the outermost call that a file evaluated, as `info frame` tells
// it, which is the line of the script that a run was given. Nothing where no file is being evaluated, as for a typed
// command.
struct ATCL_SCRIPT_CALL {
    // The first word of the call, as it was written.
    std::string command;
    std::string file;
    int line = 0;
};

// Leaves the interpreter's result and error state as they were.
std::optional<ATCL_SCRIPT_CALL> atcl_outermost_script_call(Tcl_Interp* interp);
// The innermost call that a file evaluated, as that of a command in a file that a script read; nothing where no file is
// being evaluated.
std::optional<ATCL_SCRIPT_CALL> atcl_innermost_script_call(Tcl_Interp* interp);

// The line of the command that a file runs, as Tcl's error line would give it, for an error that a trace of one of the
// file's own commands raised: Tcl gives such an error the line within the trace's script, and says no more of where it
// arose. Noted as each of the file's commands starts, while it lives; made around the evaluation of one file.
class ATCL_FILE_LINES {
public:
    explicit ATCL_FILE_LINES(Tcl_Interp* interp);
    ~ATCL_FILE_LINES();
    ATCL_FILE_LINES(const ATCL_FILE_LINES&) = delete;
    ATCL_FILE_LINES& operator=(const ATCL_FILE_LINES&) = delete;

    // Of the file's evaluation, which answered `code`: an error whose place in the file Tcl did not give gets the line
    // of the file's command that was under way, as its error line and in the last line of its trace. Answers `code`.
    int place_error(int code) const;

private:
    int give_noted_line() const;
    static int note(ClientData data, Tcl_Interp* interp, int level, const char* command, Tcl_Command token, int objc,
                    Tcl_Obj* const objv[]);

    Tcl_Interp* m_interp;
    Tcl_Trace m_trace;
    // The file's own commands run at the shallowest level that the trace sees; those of its procedures, deeper.
    int m_level;
    int m_line = 0;
    bool m_is_noting = false;
};
