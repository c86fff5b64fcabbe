// Any constraints file is either read or refused with an error of one line, and the constraints stay those of the last
// file that was read whole. Only the commands of constraints files are left in the interpreter, so that no input can
// reach the file system, and a limit on commands ends every loop.
#include "platform/core/files.h"
#include "platform/core/text.h"
#include "platform/project/qhd_project.h"
#include "platform/tcl/interpreter.h"
#include "platform/timing/tdb_manager.h"

#include <unistd.h>

#include <cstdlib>

namespace {

constexpr int MAX_COMMANDS = 20000;

constexpr std::string_view DESIGN = R"(.model top
.inputs clk en a[0] a[1]
.outputs q y
.names en q d
01 1
10 1
.latch d q re clk 0
.names a[0] a[1] y
11 1
.end
)";

// The commands of a constraints file, and the plain Tcl that such files use.
constexpr std::string_view KEPT = "read_sdc create_clock set_clock_latency set_clock_uncertainty set_input_delay "
                                  "set_output_delay set_false_path set_min_delay get_clocks get_ports all_inputs "
                                  "all_outputs set list lindex llength concat if foreach expr incr info";

Tcl_Interp* l_interp = nullptr;
FIO_PATH l_input;

void keep_only_constraint_commands(Tcl_Interp* interp)
{
    const std::string script = fmt::format(R"(
        foreach command [info commands] {{
            if {{$command ni {{{} rename}}}} {{rename $command {{}}}}
        }}
        rename rename {{}}
    )",
                                           KEPT);
    if (Tcl_Eval(interp, script.c_str()) != TCL_OK)
        std::abort();
}

/// Gives the next input as many commands as any other.
void renew_command_limit(Tcl_Interp* interp)
{
    Tcl_LimitTypeReset(interp, TCL_LIMIT_COMMANDS);
    if (Tcl_Eval(interp, "info cmdcount") != TCL_OK)
        std::abort();
    Tcl_LimitSetCommands(interp, std::atoi(Tcl_GetStringResult(interp)) + MAX_COMMANDS);
    Tcl_LimitTypeSet(interp, TCL_LIMIT_COMMANDS);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const FIO_PATH folder = std::filesystem::temp_directory_path() / fmt::format("vormlin_fuzz_sdc_{}", getpid());
    std::filesystem::create_directories(folder);
    // A project lies in the working directory, and libFuzzer finds its folders from the one it was started in.
    const FIO_PATH started_in = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    fio_write_file("design.blif", DESIGN);
    QHD_PROJECT::create({.name = "p", .blif = "design.blif"});
    std::filesystem::current_path(started_in);
    l_input = folder / "input.sdc";
    static const FIO_PATH l_folder = folder;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(l_folder, ignored);
    });
    static ATCL_INTERPRETER interpreter;
    l_interp = interpreter.get();
    keep_only_constraint_commands(l_interp);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fio_write_file(l_input, {reinterpret_cast<const char*>(data), size});
    const SDC_CONSTRAINTS before = TDB_MANAGER::get()->get_constraints();
    renew_command_limit(l_interp);
    const int code = Tcl_Eval(l_interp, fmt::format("read_sdc {}", gen_tcl_quoted(l_input.string())).c_str());
    const std::string_view result = Tcl_GetStringResult(l_interp);
    if (code != TCL_OK &&
        (result.find('\n') != std::string_view::npos || !(TDB_MANAGER::get()->get_constraints() == before)))
        std::abort();
    Tcl_ResetResult(l_interp);
    return 0;
}
