#include "platform/tcl/script_call.h"

#include "platform/tcl/interpreter.h"

#include <limits>
#include <new>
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

// Where Tcl placed an error in the file, the last line of its trace, "(file ... line N)", follows the text of the
// file's command in quotes.
bool is_placed_in_file(std::string_view trace)
{
    const size_t file_line = trace.rfind("\n    (file ");
    if (file_line == std::string_view::npos)
        return true;
    const std::string_view before = trace.substr(0, file_line);
    return before.ends_with('"');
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

ATCL_FILE_LINES::ATCL_FILE_LINES(Tcl_Interp* interp)
    : m_interp(interp),
      m_trace(Tcl_CreateObjTrace(interp, std::numeric_limits<int>::max(), TCL_ALLOW_INLINE_COMPILATION, note, this,
                                 nullptr)),
      m_level(std::numeric_limits<int>::max())
{
}

ATCL_FILE_LINES::~ATCL_FILE_LINES()
{
    Tcl_DeleteTrace(m_interp, m_trace);
}

int ATCL_FILE_LINES::note(ClientData data, Tcl_Interp* interp, int level, const char*, Tcl_Command, int,
                          Tcl_Obj* const[])
{
    auto* lines = static_cast<ATCL_FILE_LINES*>(data);
    if (lines->m_is_noting || level > lines->m_level)
        return TCL_OK;
    lines->m_level = level;
    lines->m_is_noting = true;
    // Nothing may pass through Tcl's C frames: short of memory, the line is not noted, and an error keeps Tcl's.
    try {
        const std::optional<ATCL_SCRIPT_CALL> call = atcl_innermost_script_call(interp);
        lines->m_line = call ? call->line : 0;
    } catch (const std::exception&) {
        lines->m_line = 0;
    }
    lines->m_is_noting = false;
    return TCL_OK;
}

int ATCL_FILE_LINES::place_error(int code) const
{
    if (code != TCL_ERROR || m_line == 0)
        return code;
    try {
        return give_noted_line();
    } catch (const std::bad_alloc&) {
        return code; // where Tcl placed it
    }
}

int ATCL_FILE_LINES::give_noted_line() const
{
    constexpr int code = TCL_ERROR;
    const ATCL_HELD_OBJECT options(Tcl_GetReturnOptions(m_interp, code));
    Tcl_Obj* info = field(options.get(), "-errorinfo");
    const std::string trace = info ? Tcl_GetString(info) : "";
    if (is_placed_in_file(trace))
        return code;
    const size_t number_at = trace.rfind(" line ") + std::string_view(" line ").size();
    const std::string placed = trace.substr(0, number_at) + std::to_string(m_line) + ")";
    const ATCL_HELD_OBJECT info_key(atcl_new_string("-errorinfo"));
    const ATCL_HELD_OBJECT line_key(atcl_new_string("-errorline"));
    Tcl_DictObjPut(nullptr, options.get(), info_key.get(), atcl_new_string(placed));
    Tcl_DictObjPut(nullptr, options.get(), line_key.get(), Tcl_NewIntObj(m_line));
    return Tcl_SetReturnOptions(m_interp, options.get());
}
