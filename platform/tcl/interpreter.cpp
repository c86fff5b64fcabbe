#include "platform/tcl/interpreter.h"

#include "platform/core/dynamic_library.h"
#include "platform/core/files.h"
#include "platform/core/internal_error.h"
#include "platform/core/scope_guard.h"
#include "platform/core/settings.h"
#include "platform/core/stop_request.h"
#include "platform/core/user_error.h"
#include "platform/tcl/cancel.h"
#include "platform/tcl/package.h"
#include "platform/tcl/script_call.h"
#include "platform/tcl/unknown_command.h"

#include <exception>
#include <new>
#include <string>
#include <utility>

namespace {

Tcl_Interp* l_interp = nullptr;
// The scripts that atcl_eval_file evaluates, one inside the other, and whether the outermost is to end.
int l_scripts_running = 0;
bool l_script_ends = false;

// The words of a command without substitutions, or nothing.
std::optional<std::vector<std::string>> plain_words(const Tcl_Parse& parse)
{
    std::vector<std::string> words;
    const Tcl_Token* token = parse.tokenPtr;
    for (int word = 0; word < parse.numWords; ++word, token += token->numComponents + 1) {
        if (token->type != TCL_TOKEN_SIMPLE_WORD)
            return std::nullopt;
        words.emplace_back(token[1].start, token[1].size);
    }
    return words;
}

// Also when memory ran short while the file was checked, since the caller may be Tcl's C code.
int refuse_script(Tcl_Interp* interp, const std::exception& refusal)
{
    atcl_set_result(interp, dynamic_cast<const std::bad_alloc*>(&refusal) ? "Out of memory" : refusal.what());
    return TCL_ERROR;
}

/// Tcl's own `source`, which checked_source calls once the file has passed.
Tcl_CmdInfo l_tcl_source = {};

int checked_source(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    try {
        // The file is the last word: source ?-encoding name? fileName.
        if (objc >= 2)
            atcl_check_script_file(Tcl_GetString(objv[objc - 1]));
    } catch (const std::exception& refusal) {
        return refuse_script(interp, refusal);
    }
    return l_tcl_source.objProc(l_tcl_source.objClientData, interp, objc, objv);
}

Tcl_Interp* create_interpreter()
{
    Tcl_FindExecutable(nullptr);
    // Design files are read as bytes, so names must pass through Tcl unchanged whatever the locale.
    Tcl_SetSystemEncoding(nullptr, "utf-8");
    Tcl_Interp* interp = Tcl_CreateInterp();
    MSG_ASSERT_TEXT(Tcl_Init(interp) == TCL_OK, atcl_get_result(interp));
    return interp;
}

} // namespace

ATCL_INTERPRETER::ATCL_INTERPRETER() : m_interp(create_interpreter())
{
    MSG_ASSERT_TEXT(!l_interp, "The process has a Tcl interpreter already");
    atcl_adopt_interpreter(m_interp);
    Tcl_GetCommandInfo(m_interp, "source", &l_tcl_source);
    Tcl_CreateObjCommand(m_interp, "source", checked_source, nullptr, nullptr);
    atcl_hint_unknown_commands(m_interp);
    eval_words(m_interp, {"lappend", "auto_path", thr_drl_path("netforge").parent_path()}); // holds pkgIndex.tcl
    Tcl_ResetResult(m_interp);
}

ATCL_INTERPRETER::~ATCL_INTERPRETER()
{
    Tcl_DeleteInterp(m_interp);
}

Tcl_Interp* atcl_get_interpreter()
{
    return l_interp;
}

void atcl_adopt_interpreter(Tcl_Interp* interp)
{
    if (l_interp || !interp)
        return;
    l_interp = interp;
    Tcl_CallWhenDeleted(
        interp, [](ClientData, Tcl_Interp*) { l_interp = nullptr; }, nullptr);
    ATCL_GLOBAL_COMMANDS::create_all(interp);
    gen_set_stop_check([] { atcl_stop_if_cancelled(atcl_get_interpreter()); });
}

void atcl_check_script_file(const std::string& path)
{
    Tcl_DString buffer;
    Tcl_DStringInit(&buffer);
    const char* const translated = Tcl_TranslateFileName(nullptr, path.c_str(), &buffer); // as Tcl will read it
    const SCOPE_GUARD free_buffer([&buffer] { Tcl_DStringFree(&buffer); });
    if (std::error_code missing; translated && std::filesystem::exists(translated, missing))
        const FIO_INPUT_FILE checked(translated, ATCL_MAX_SCRIPT_SIZE, "a Tcl script can need");
}

int atcl_eval_file(Tcl_Interp* interp, const std::string& path)
{
    try {
        atcl_check_script_file(path);
    } catch (const std::exception& refusal) {
        return refuse_script(interp, refusal);
    }
    ++l_scripts_running;
    int code = TCL_OK;
    {
        const ATCL_USER_SCRIPT_SPAN script(interp);
        const ATCL_FILE_LINES lines(interp);
        code = lines.place_error(Tcl_EvalFile(interp, path.c_str()));
    }
    if (--l_scripts_running > 0 || !std::exchange(l_script_ends, false))
        return code;
    atcl_end_cancel(interp);
    Tcl_ResetResult(interp);
    return TCL_OK;
}

bool atcl_end_script(Tcl_Interp* interp)
{
    if (l_scripts_running == 0)
        return false;
    l_script_ends = true;
    Tcl_CancelEval(interp, nullptr, nullptr, TCL_CANCEL_UNWIND);
    return true;
}

bool atcl_is_ipc_sh_mode()
{
    return cfg_is_on("atcl_ipc_sh_mode");
}

int atcl_tcl_eval(Tcl_Interp* interp, std::string_view script)
{
    Tcl_ResetResult(interp);
    const char* at = script.data();
    const char* const end = at + script.size();
    int code = TCL_OK;
    while (at < end && code == TCL_OK) {
        Tcl_Parse parse;
        if (Tcl_ParseCommand(interp, at, static_cast<int>(end - at), 0, &parse) != TCL_OK)
            return TCL_ERROR;
        if (const std::optional<std::vector<std::string>> words = plain_words(parse); !words)
            code = Tcl_EvalEx(interp, parse.commandStart, parse.commandSize, TCL_EVAL_GLOBAL);
        else if (!words->empty())
            code = eval_words(interp, *words);
        at = parse.commandStart + parse.commandSize;
        Tcl_FreeParse(&parse);
    }
    return code;
}

int eval_words(Tcl_Interp* interp, const std::vector<std::string>& words)
{
    const std::optional<int> declared = atcl_eval_declared(interp, words);
    const int code =
        declared ? *declared : Tcl_EvalObjEx(interp, ATCL_HELD_OBJECT(atcl_new_list(words)).get(), TCL_EVAL_GLOBAL);
    // Not while a guard takes back what a command did, as the command already fails.
    if (code == TCL_ERROR && !atcl_is_outside_commands() && std::uncaught_exceptions() == 0 &&
        atcl_is_memory_error(interp))
        throw std::bad_alloc();
    return code;
}

// The first two words of the error code of the error that the interpreter holds.
std::pair<std::string, std::string> error_class(Tcl_Interp* interp)
{
    const ATCL_HELD_OBJECT options(Tcl_GetReturnOptions(interp, TCL_ERROR));
    const ATCL_HELD_OBJECT key(atcl_new_string("-errorcode"));
    Tcl_Obj* error_code = nullptr;
    if (Tcl_DictObjGet(nullptr, options.get(), key.get(), &error_code) != TCL_OK || !error_code)
        return {};
    const std::optional<std::vector<std::string>> words = atcl_split_list(Tcl_GetString(error_code));
    if (!words || words->size() < 2)
        return {};
    return {(*words)[0], (*words)[1]};
}

bool atcl_is_limit_error(Tcl_Interp* interp)
{
    const auto [group, name] = error_class(interp);
    return group == "TCL" && (name == "LIMIT" || name == "CANCEL");
}

bool atcl_is_memory_error(Tcl_Interp* interp)
{
    return error_class(interp) == std::pair<std::string, std::string>("POSIX", "ENOMEM");
}

void atcl_set_memory_error_code(Tcl_Interp* interp)
{
    // Made by Tcl's allocator, which may still have room where C++ had none.
    Tcl_SetErrorCode(interp, "POSIX", "ENOMEM", "not enough memory", nullptr);
}

void atcl_pass_on_limit_error(Tcl_Interp* interp, int code)
{
    if (code == TCL_ERROR && atcl_is_limit_error(interp))
        throw ATCL_LIMIT_ERROR();
    if (code == TCL_ERROR && !atcl_is_outside_commands() && std::uncaught_exceptions() == 0 &&
        atcl_is_memory_error(interp))
        throw std::bad_alloc();
}

std::string eval_words_or_throw(Tcl_Interp* interp, const std::vector<std::string>& words)
{
    const int code = eval_words(interp, words);
    atcl_pass_on_limit_error(interp, code);
    if (code != TCL_OK)
        throw USER_ERROR(atcl_get_result(interp));
    return atcl_get_result(interp);
}

std::string atcl_get_result(Tcl_Interp* interp)
{
    return Tcl_GetStringResult(interp);
}

std::optional<int> atcl_get_int_result(Tcl_Interp* interp)
{
    int number = 0;
    return Tcl_GetIntFromObj(nullptr, Tcl_GetObjResult(interp), &number) == TCL_OK ? std::optional(number)
                                                                                   : std::nullopt;
}

void atcl_set_result(Tcl_Interp* interp, std::string_view text)
{
    Tcl_SetObjResult(interp, atcl_new_string(text));
}

Tcl_Obj* atcl_new_string(std::string_view text)
{
    return Tcl_NewStringObj(text.data(), static_cast<int>(text.size()));
}

Tcl_Obj* atcl_new_list(const std::vector<std::string>& elements)
{
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    for (const std::string& element : elements)
        Tcl_ListObjAppendElement(nullptr, list, atcl_new_string(element));
    return list;
}

std::string atcl_join_list(const std::vector<std::string>& elements)
{
    return Tcl_GetString(ATCL_HELD_OBJECT(atcl_new_list(elements)).get());
}

std::optional<std::vector<std::string>> atcl_split_list(const std::string& text)
{
    int count = 0;
    const char** elements = nullptr;
    if (Tcl_SplitList(nullptr, text.c_str(), &count, &elements) != TCL_OK)
        return std::nullopt;
    std::vector<std::string> list(elements, elements + count);
    Tcl_Free(reinterpret_cast<char*>(elements));
    return list;
}
