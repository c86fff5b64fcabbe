#pragma once

#include <tcl.h>

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one interpreter of the process, with every global command that has been declared by then.
class ATCL_INTERPRETER {
public:
    ATCL_INTERPRETER();
    ~ATCL_INTERPRETER();
    ATCL_INTERPRETER(const ATCL_INTERPRETER&) = delete;
    ATCL_INTERPRETER& operator=(const ATCL_INTERPRETER&) = delete;

    Tcl_Interp* get() const { return m_interp; }

private:
    Tcl_Interp* m_interp;
};

// Null while there is none.
Tcl_Interp* atcl_get_interpreter();

// Tcl holds a value of up to 2 GB, and parsing a script takes some times its size; no script that a person or a tool
// writes comes near this.
inline constexpr size_t ATCL_MAX_SCRIPT_SIZE = size_t{256} << 20;

// A pipe would keep Tcl waiting for ever, and a device or a huge file fill its memory, so a script is read only from a
// regular file of at most ATCL_MAX_SCRIPT_SIZE bytes. Throws a USER_ERROR that names any other; a missing file Tcl
// names itself when it evaluates.
void atcl_check_script_file(const std::string& path);

// Evaluates a file of Tcl commands as `source` does, once it has passed that check; a refusal is a Tcl error. The
// `source` command of the process's interpreter checks its file in the same way.
int atcl_eval_file(Tcl_Interp* interp, const std::string& path);

// Ends the outermost script that atcl_eval_file evaluates as if it had come to its end: what runs in it stops, `catch`
// or not, and atcl_eval_file answers TCL_OK with an empty result. False, doing nothing, where no such script runs.
bool atcl_end_script(Tcl_Interp* interp);

// Makes an interpreter that another program created the process's one, unless there is one already.
void atcl_adopt_interpreter(Tcl_Interp* interp);

// Whether a graphical front end drives the shell, and shows report panels in place of console tables.
bool atcl_is_ipc_sh_mode();

// Evaluates a fixed script at global level. Never paste a name into one: use eval_words. Each command of plain words
// runs as eval_words runs it; a typed command, which is the user's, is no fixed script.
int atcl_tcl_eval(Tcl_Interp* interp, std::string_view script);

// Evaluates one command at global level, made of exactly these words: q[3] stays a name. A command that the platform
// declared is reached whatever a script has defined under its name (see atcl_eval_declared). Within a command, one that
// runs out of memory throws std::bad_alloc, so that the command fails as its own allocation would have made it fail,
// whatever it makes of the code.
int eval_words(Tcl_Interp* interp, const std::vector<std::string>& words);

// The same, for callers to whom a Tcl error is a USER_ERROR, but for Tcl's refusal to go on (ATCL_LIMIT_ERROR).
// Answers the result.
std::string eval_words_or_throw(Tcl_Interp* interp, const std::vector<std::string>& words);

// Whether the error that the interpreter holds is Tcl's refusal to go on: its nesting limit, a resource limit, or a
// cancelled evaluation. No fault of the code causes one, and any evaluation can meet one.
bool atcl_is_limit_error(Tcl_Interp* interp);

// Thrown where an evaluation failed with such an error, so that the command under way fails with it as it stands. The
// command's scope guards take back what it did.
class ATCL_LIMIT_ERROR : public std::exception {
public:
    const char* what() const noexcept override { return "Tcl refused to evaluate further"; }
};

// Throws ATCL_LIMIT_ERROR when an evaluation that answered code ended in such an error, and, within a command,
// std::bad_alloc when it ran out of memory: neither is a refusal that a caller may answer for.
void atcl_pass_on_limit_error(Tcl_Interp* interp, int code);

// Whether the error that the interpreter holds is memory that ran short: Tcl's POSIX ENOMEM, which a command of the
// platform that runs out of memory answers with.
bool atcl_is_memory_error(Tcl_Interp* interp);
void atcl_set_memory_error_code(Tcl_Interp* interp);

std::string atcl_get_result(Tcl_Interp* interp);
// Nothing when the result is no integer.
std::optional<int> atcl_get_int_result(Tcl_Interp* interp);
void atcl_set_result(Tcl_Interp* interp, std::string_view text);

// Holds a reference to a Tcl object.
class ATCL_HELD_OBJECT {
public:
    explicit ATCL_HELD_OBJECT(Tcl_Obj* object) : m_object(object) { Tcl_IncrRefCount(m_object); }
    ~ATCL_HELD_OBJECT() { Tcl_DecrRefCount(m_object); }
    ATCL_HELD_OBJECT(const ATCL_HELD_OBJECT&) = delete;
    ATCL_HELD_OBJECT& operator=(const ATCL_HELD_OBJECT&) = delete;

    Tcl_Obj* get() const { return m_object; }

private:
    Tcl_Obj* m_object;
};

Tcl_Obj* atcl_new_string(std::string_view text);
Tcl_Obj* atcl_new_list(const std::vector<std::string>& elements);
// The text of a Tcl list of these elements, and back; nothing when the text is no list.
std::string atcl_join_list(const std::vector<std::string>& elements);
std::optional<std::vector<std::string>> atcl_split_list(const std::string& text);
