#include "fitter/fdrgn/stages/fdrgn_finalize_steps.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/inert/housekeeping.h"
#include "platform/reports/rdb_concurrent_access.h"
#include "platform/tcl/interpreter.h"
#include "platform/timing/tdb_manager.h"

namespace {

constexpr std::array PANEL_COMMANDS{
    R"(report_clocks -panel_name "Clocks")",
    R"(report_clock_fmax_summary -panel_name "Fmax Summary")",
    R"(create_timing_summary -setup -panel_name "Setup Summary" -stdout)",
    R"(create_timing_summary -hold -panel_name "Hold Summary" -stdout)",
    R"(create_timing_summary -recovery -panel_name "Recovery Summary" -stdout)",
    R"(create_timing_summary -removal -panel_name "Removal Summary" -stdout)",
    R"(create_timing_summary -mpw -panel_name "Minimum Pulse Width Summary" -stdout)",
};

void link_timing_report(RDB_REPORT& compilation)
{
    compilation.get_main_folder()
        .replace(std::make_unique<RDB_LINK_OBJECT>("Timing Analyzer", REPORT_LABEL::TIMING))
        .set_creator_module("KSTA");
    compilation.write_report();
}

} // namespace

void fdrgn_finalize_create_sta_reports()
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "fdrgn_finalize_create_sta_reports");
    if (!TDB_MANAGER::get()->get_tdb_netlist())
        return;
    Tcl_Interp* interp = atcl_get_interpreter();
    MSG_ASSERT(interp);

    // The compilation report stays ours until the panels are written.
    RDB_CONCURRENT_ACCESS compilation_report_accessor;
    compilation_report_accessor.lock(REPORT_LABEL::COMPILATION);
    MSG_ASSERT(compilation_report_accessor.load());
    link_timing_report(compilation_report_accessor.get_report());
    const TDB_TIMING_MODEL model = TDB_TIMING_MODEL::create_default_timing_model(DAT_TIMING_MODELS::DEFAULT);
    if (TDB_CORNER_MANAGER& corners = TDB_MANAGER::get()->get_corner_manager(); corners.has_corner(model))
        corners.change_corner(model.get_corner());
    for (const char* command : PANEL_COMMANDS)
        atcl_tcl_eval(interp, command);
    cmp_notify_timing(false);
    RDB_REPORT::get_report(REPORT_LABEL::TIMING).write_report();
    RDB_REPORT::get_report(REPORT_LABEL::FIT).write_report();
}
