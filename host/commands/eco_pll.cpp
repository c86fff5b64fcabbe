// The host's side of the ECO commands for PLLs. The timer takes a PLL's output for its input clock, so these settings
// only travel with the atom, as its metadata.
#include "platform/core/text.h"
#include "platform/core/user_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/qhd_design.h"
#include "platform/project/uncommitted_changes.h"
#include "platform/tcl/package.h"

#include <cmath>

namespace {

CDB_ATOM_NODE& find_pll(const std::string& name)
{
    // These are ECO edits: a design in memory that no editing session holds, such as one already committed, is not
    // theirs to change.
    const QHD_DESIGN* design = QHD_DESIGN::get();
    if (!design || !qhd_session_committer())
        throw USER_ERROR("No design is loaded. Load the design with eco_load_design.");
    for (CDB_ATOM_NODE* atom : design->get_top_netlist()->nodes()) {
        if (!atom->is(ATOM_TYPE::IOPLL) || atom->get_string_hpath() != name)
            continue;
        if (!atom->is_modifiable())
            throw USER_ERROR("PLL {} is inside a read-only partition", name);
        return *atom;
    }
    throw USER_ERROR("The design has no PLL named {}", name);
}

int set_pll_setting(const ATCL_ARGS& args, std::string_view key, std::string value)
{
    find_pll(args.get_one_arg_option("pll")).set_metadata(gen_toupper(key), std::move(value));
    return args.ok();
}

int adjust_refclk(ATCL_ARGS& args)
{
    const std::string& text = args.get_one_arg_option("refclk");
    const double frequency = gen_parse_number<double>(text).value_or(0);
    if (!std::isfinite(frequency) || frequency <= 0)
        throw USER_ERROR("The reference clock must be a frequency in MHz, not \"{}\"", text);
    return set_pll_setting(args, "refclk_mhz", fmt::format("{}", frequency));
}

int modify_division(ATCL_ARGS& args)
{
    const int division = *args.get_int_arg_option("value");
    if (division < 1)
        throw USER_ERROR("A counter cannot divide by {}", division);
    return set_pll_setting(args, args.get_one_arg_option("counter") + "_division", std::to_string(division));
}

int modify_phase(ATCL_ARGS& args)
{
    return set_pll_setting(args, args.get_one_arg_option("counter") + "_phase",
                           std::to_string(*args.get_int_arg_option("value")));
}

int modify_bandwidth(ATCL_ARGS& args)
{
    return set_pll_setting(args, "bandwidth", args.get_one_arg_option("level"));
}

const ATCL_OPTION COUNTER = atcl_text("counter", "The counter").positional();
const ATCL_OPTION PLL = atcl_text("pll", "The PLL").positional();
const ATCL_OPTION IP = atcl_text("ip", "Not used: a PLL's own name is enough to find it").positional();
const ATCL_OPTION VALUE = atcl_int("value", "The new value").positional();

const ATCL_GLOBAL_COMMANDS
    l_commands({{"eco_adjust_pll_internal",
                 adjust_refclk,
                 "Does the work of adjust_pll_refclk.",
                 {atcl_text("refclk", "Frequency in MHz").positional(), PLL}},
                {"eco_modify_pll_division_internal",
                 modify_division,
                 "Does the work of eco_modify_pll_division.",
                 {COUNTER, PLL, IP, VALUE}},
                {"eco_modify_pll_phase_internal",
                 modify_phase,
                 "Does the work of eco_modify_pll_phase.",
                 {COUNTER, PLL, IP, VALUE}},
                {"eco_modify_pll_bandwidth_internal",
                 modify_bandwidth,
                 "Does the work of eco_modify_pll_bandwidth.",
                 {PLL, IP, atcl_text("level", "The new bandwidth").positional().one_of({"high", "medium", "low"})}}},
               ATCL_AUDIENCE::LIBRARIES);

} // namespace
