#include "platform/tcl/script_call.h"

#include "platform/tcl/interpreter.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

// The answer of `info frame` for one level, or for none its count. It is evaluated as a script, since the procedure
// of the command needs the level that an evaluation pushes; its own level is the topmost.
std::optional<Tcl_Obj*> frame_at(Tcl_Interp* interp, int level)
{
    const std::string script = level > 0 ? "::tcl::info::frame " + std::to_string(level) : "::tcl::info::frame";
    if (Tcl_EvalEx(interp, script.c_str(), -1, 0) != TCL_OK)
        return std::nullopt;
    return Tcl_GetObjResult(interp);
}

Tcl_Obj* field(Tcl_Obj* dictionary, const char* key)
{
    const ATCL_HELD_OBJECT name(atcl_new_string(key));
    Tcl_Obj* value = nullptr;
    return Tcl_DictObjGet(nullptr, dictionary, name.get(), &value) == TCL_OK ? value : nullptr;
}

// A command's text need not be a list, as one with an unbalanced quote in a comment is not.
std::string first_word(std::string_view command)
{
    const size_t start = command.find_first_not_of(" \t\n");
    if (start == std::string_view::npos)
        return {};
    const size_t end = command.find_first_of(" \t\n;", start);
    return std::string(command.substr(start, end == std::string_view::npos ? end : end - start));
}

std::optional<ATCL_SCRIPT_CALL> find_call(Tcl_Interp* interp, bool is_outermost)
{
    const std::optional<Tcl_Obj*> top = frame_at(interp, 0);
    int levels = 0;
    if (!top || Tcl_GetIntFromObj(nullptr, *top, &levels) != TCL_OK)
        return std::nullopt;
    for (int step = 1; step < levels; ++step) {
        const int level = is_outermost ? step : levels - step;
        const std::optional<Tcl_Obj*> found = frame_at(interp, level);
        if (!found)
            return std::nullopt;
        const ATCL_HELD_OBJECT dictionary(*found);
        Tcl_Obj* type = field(dictionary.get(), "type");
        Tcl_Obj* file = field(dictionary.get(), "file");
        Tcl_Obj* line = field(dictionary.get(), "line");
        Tcl_Obj* command = field(dictionary.get(), "cmd");
        int number = 0;
        if (type && std::string_view(Tcl_GetString(type)) == "source" && file && command && line &&
            Tcl_GetIntFromObj(nullptr, line, &number) == TCL_OK)
            return ATCL_SCRIPT_CALL{first_word(Tcl_GetString(command)), Tcl_GetString(file), number};
    }
    return std::nullopt;
}

std::optional<ATCL_SCRIPT_CALL> find_call_keeping_state(Tcl_Interp* interp, bool is_outermost)
{
    if (!interp)
        return std::nullopt;
    const Tcl_InterpState state = Tcl_SaveInterpState(interp, TCL_OK);
    std::optional<ATCL_SCRIPT_CALL> call;
    try {
        call = find_call(interp, is_outermost);
    } catch (...) {
        Tcl_RestoreInterpState(interp, state);
        throw;
    }
    Tcl_RestoreInterpState(interp, state);
    return call;
}

} // namespace

std::optional<ATCL_SCRIPT_CALL> atcl_outermost_script_call(Tcl_Interp* interp)
{
    return find_call_keeping_state(interp, true);
}

std::optional<ATCL_SCRIPT_CALL> atcl_innermost_script_call(Tcl_Interp* interp)
{
    return find_call_keeping_state(interp, false);
}
