#pragma once

#include <tcl.h>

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

// Makes an interpreter that another program created the process's one, unless there is one already.
void atcl_adopt_interpreter(Tcl_Interp* interp);

// Whether a graphical front end drives the shell, and shows report panels in place of console tables.
bool atcl_is_ipc_sh_mode();

// Evaluates a fixed script at global level. Never paste a name into one: use eval_words.
int atcl_tcl_eval(Tcl_Interp* interp, std::string_view script);

// Evaluates one command at global level, made of exactly these words: q[3] stays a name.
int eval_words(Tcl_Interp* interp, const std::vector<std::string>& words);

// The same, for callers to whom a Tcl error is a USER_ERROR. Answers the result.
std::string eval_words_or_throw(Tcl_Interp* interp, const std::vector<std::string>& words);

std::string atcl_get_result(Tcl_Interp* interp);
// Nothing when the result is no integer.
std::optional<int> atcl_get_int_result(Tcl_Interp* interp);
void atcl_set_result(Tcl_Interp* interp, std::string_view text);

Tcl_Obj* atcl_new_string(std::string_view text);
Tcl_Obj* atcl_new_list(const std::vector<std::string>& elements);
// The text of a Tcl list of these elements, and back; nothing when the text is no list.
std::string atcl_join_list(const std::vector<std::string>& elements);
std::optional<std::vector<std::string>> atcl_split_list(const std::string& text);
