// The script with which an outside equivalence checker compares a snapshot's netlist with that of the one before.
#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/stages/fdrgn_main.h"
#include "platform/core/files.h"
#include "platform/core/internal_error.h"
#include "platform/core/messages.h"
#include "platform/core/text.h"
#include "platform/core/user_error.h"
#include "platform/fitter/tset_tool.h"
#include "platform/project/assignments.h"
#include "platform/project/qhd_database.h"
#include "platform/project/qhd_project.h"
#include "platform/tcl/interpreter.h"

#include <sstream>

namespace {

// The stages that have a directory, in the order of the flow.
constexpr std::array STAGE_DIRECTORIES{SNAPSHOT::PLANNED, SNAPSHOT::PLACED, SNAPSHOT::ROUTED, SNAPSHOT::RETIMED};

struct COMPARISON {
    SNAPSHOT golden;
    SNAPSHOT revised; // Also names the stage's directory.
};

constexpr std::string_view COMMANDS = R"(elaborate -golden
puts "resource_usage_after_golden_elaboration"
report_resource_usage
elaborate -revised
puts "resource_usage_after_revised_elaboration"
report_resource_usage
set_mode ec
puts "resource_usage_after_ec_mode_setup"
report_resource_usage
map
puts "resource_usage_after_map"
report_resource_usage
compare
puts "resource_usage_after_compare"
report_resource_usage
::dravik::vormlin::get_failing_compare_points
)";

std::optional<COMPARISON> comparison_for(SNAPSHOT snapshot)
{
    switch (snapshot) {
    case SNAPSHOT::PLANNED: return COMPARISON{SNAPSHOT::SYNTHESIZED, SNAPSHOT::PLANNED};
    case SNAPSHOT::PLACED: return COMPARISON{SNAPSHOT::PLANNED, SNAPSHOT::PLACED};
    case SNAPSHOT::ROUTED:
    case SNAPSHOT::RETIMED: return COMPARISON{SNAPSHOT::PLACED, SNAPSHOT::ROUTED};
    default: return std::nullopt;
    }
}

bool fdrgn_formal_flow_enabled(SNAPSHOT snapshot)
{
    const std::string suffix = snapshot == SNAPSHOT::NONE ? "" : "_for_" + qhd_snapshot_name(snapshot);
    return HDB_OPTION::is_on(PROJECT_OPTION::ENABLE_FORMAL_VERIFICATION) &&
           cfg_is_on("fitter_write_onespin" + suffix, true);
}

const FIO_PATH& project_directory()
{
    return QHD_PROJECT::current().get_project_directory();
}

FIO_PATH fdrgn_formal_stage_dir(SNAPSHOT stage)
{
    return project_directory() / "verification" / qhd_snapshot_name(stage);
}

// A link is removed, and not followed.
void fdrgn_formal_clean_stage_dirs(SNAPSHOT first_stage)
{
    std::error_code ignored;
    for (const SNAPSHOT stage : STAGE_DIRECTORIES)
        if (stage >= first_stage)
            std::filesystem::remove_all(fdrgn_formal_stage_dir(stage), ignored);
}

std::string fdrgn_formal_family_name()
{
    const HDB_OPTION* family_opt = HDB_OPTION::get_option(PROJECT_OPTION::FAMILY);
    MSG_ASSERT(family_opt);
    std::string name = gen_tolower(family_opt->get_string_value());
    if (name == "korrin")
        return "pelkor10";
    if (name == "vashel")
        return "duvine10";
    std::string stripped = name;
    std::erase(stripped, ' ');
    return stripped == "pelkor10" || stripped == "duvine10" ? stripped : name;
}

void fdrgn_formal_write_header(std::ostream& script)
{
    script << "set vormlin_root $::env(VORMLIN_DIR);\n"
           << "set device " << gen_tcl_quoted(fdrgn_formal_family_name()) << '\n'
           << "load_settings ec_fpga_dravik:${device}_vmsx\n\n";
}

// Relative to the project directory when it lies inside it.
FIO_PATH netlist_directory(const TSET_TOOL& tool)
{
    const FIO_PATH absolute = (project_directory() / tool.output_dir).lexically_normal();
    const FIO_PATH relative = absolute.lexically_relative(project_directory());
    return relative.empty() || *relative.begin() == ".." ? absolute : relative;
}

void fdrgn_formal_write_read_line(std::ostream& script, const TSET_TOOL& tool, const std::string& flag,
                                  SNAPSHOT snapshot)
{
    const FIO_PATH directory = netlist_directory(tool) / qhd_snapshot_name(snapshot);
    switch (tool.netlist_type) {
    case ETI_EDA_NETLIST_TYPE::VHDL: script << atcl_join_list({"read_vhdl", flag, directory / "*.vho"}); break;
    case ETI_EDA_NETLIST_TYPE::VERILOG: script << atcl_join_list({"read_verilog", flag, directory / "*.vo"}); break;
    case ETI_EDA_NETLIST_TYPE::SYSTEM_VERILOG:
        script << atcl_join_list({"read_verilog", flag, "-sv", directory / "*.sv"});
        break;
    }
    script << "\n\n";
}

// Nothing in the fit reads the script, so a failure to write it is only a warning.
void fdrgn_formal_write_script(const COMPARISON& comparison)
{
    const FIO_PATH directory = fdrgn_formal_stage_dir(comparison.revised);
    std::ostringstream script;
    const TSET_TOOL tool = TSET_TOOL::get_formal_tool();
    fdrgn_formal_write_header(script);
    fdrgn_formal_write_read_line(script, tool, "-golden", comparison.golden);
    fdrgn_formal_write_read_line(script, tool, "-revised", comparison.revised);
    script << COMMANDS;
    try {
        fio_write_file(directory / "onespin.tcl", script.view());
    } catch (const USER_ERROR& error) {
        msg_warning("The script of the equivalence check was not saved. {}", error.what());
    }
}

} // namespace

void fdrgn_write_formal_verification_flow(SNAPSHOT snapshot)
{
    if (!fdrgn_formal_flow_enabled(snapshot))
        return;
    const std::optional<COMPARISON> comparison = comparison_for(snapshot);
    if (!comparison) {
        fdrgn_debug_print("Unsupported formal verification snapshot stage: %s", qhd_snapshot_name(snapshot));
        return;
    }
    fdrgn_formal_clean_stage_dirs(comparison->revised);
    fdrgn_formal_write_script(*comparison);
}
