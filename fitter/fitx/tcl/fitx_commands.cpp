#include "fitter/fitx/tcl/fitx_commands.h"

#include "fitter/fitx/placer/fitx_location.h"
#include "fitter/fitx/placer/fitx_place_atom.h"
#include "fitter/fitx/placer/fitx_placer.h"
#include "fitter/fitx/router/fitx_router.h"
#include "fitter/fitx/stage/fitx_hdb_util.h"
#include "fitter/fitx/stage/fitx_stage_util.h"
#include "fitter/fitx/stage/fitx_util.h"
#include "fitter/fitx/stage/fitx_virtual_io.h"
#include "platform/core/messages.h"
#include "platform/core/profiler.h"
#include "platform/core/scope_guard.h"
#include "platform/core/settings.h"
#include "platform/core/user_error.h"
#include "platform/fitter/a2c_interface.h"
#include "platform/project/qhd_database.h"
#include "platform/project/qhd_design.h"
#include "platform/project/uncommitted_changes.h"
#include "platform/tcl/args.h"
#include "platform/tcl/cancel.h"
#include "platform/tcl/interpreter.h"

namespace {

GEN_PROFILE_SCOPE profile(std::string_view name)
{
    return {"FITX", name, "Fitter - Other"};
}

const CDB_ATOM_NETLIST& netlist()
{
    return *fitx_env().get_atom_netlist();
}

// The host reads the setting as it starts the fit. Not while the loaded design has changes, whose load is refused, so
// that the process stays as it was.
void announce_fitx_flow()
{
    if (qhd_uncommitted_changes() > 0)
        return;
    cfg_set_on("use_fitx_flow");
}

int load_stage(ATCL_ARGS& args)
{
    const auto scope = profile("fitx_load_stage");
    const std::string& stage = args.get_one_arg_option("stage");
    // A load that fails once the design was read, as for want of memory, leaves none, as create_fitter_netlist does.
    SCOPE_GUARD drop([interp = args.interp(), exceptions = std::uncaught_exceptions(), before = QHD_DESIGN::get()] {
        if (atcl_is_stopping(interp, exceptions) && QHD_DESIGN::get() && QHD_DESIGN::get() != before)
            eval_words(interp, {"delete_fitter_netlist"});
    });
    const int code = fitx_create_fitter_netlist(args.interp(), stage);
    drop.dismiss();
    if (code != TCL_OK)
        return code;
    fitx_enable_fitx_flow();
    return code;
}

int commit_stage(ATCL_ARGS& args)
{
    const auto scope = profile("fitx_commit_stage");
    return fitx_commit_stages(args.interp(), args.get_one_arg_option("stage"));
}

int apply_atom_settings(ATCL_ARGS& args)
{
    const auto scope = profile("fitx_apply_atom_settings");
    fitx_apply_atom_settings(netlist());
    return args.ok();
}

int run_u2b(ATCL_ARGS& args)
{
    const auto scope = profile("fitx_run_u2b");
    const std::string& mode = args.get_one_arg_option("mode");
    if (!fitx_run_u2b(mode))
        throw USER_ERROR("The port maps were not updated in mode {}; the modes are prefit, incremental and postfit",
                         mode);
    return args.ok();
}

int check_ip_available(ATCL_ARGS& args)
{
    const auto scope = profile("fitx_check_ip_available");
    return args.ok(fitx_check_ip_available(netlist()) ? 1 : 0);
}

int place_constrained(ATCL_ARGS& args)
{
    const auto scope = profile("fitx_place_constrained");
    const CDB_ATOM_NETLIST& atoms = netlist();
    fitx_place_constrained_atoms(atoms, fitx_device());
    return args.ok();
}

FITX_ATOM_KEY get_atom_key(const ATCL_ARGS& args)
{
    if (const std::optional<unsigned> id = args.get_uint_arg_option("atom_id"))
        return ATOM_ID{*id};
    return args.get_one_arg_option("atom");
}

int place_atom(ATCL_ARGS& args)
{
    const auto scope = profile("fitx_place_atom");
    const FITX_ATOM_KEY atom = get_atom_key(args);
    const std::string& element = args.get_one_arg_option("dev_element");
    const std::optional<int> x = args.get_int_arg_option("x");
    const std::optional<int> y = args.get_int_arg_option("y");
    const std::optional<int> z = args.get_int_arg_option("z");
    const std::optional<int> i = args.get_int_arg_option("i");

    if (x && y && z)
        fitx_place_atom(atom, {*x, *y}, *z, i.value_or(-1), element);
    else if (x || y || z || i)
        throw USER_ERROR("fitx_place_atom: coordinates need all of -x, -y and -z");
    else if (const std::optional<unsigned> gid = args.get_uint_arg_option("gid"))
        fitx_place_atom(atom, GID{*gid}, element);
    else
        fitx_place_atom(atom, args.get_one_arg_option("location"));
    return args.ok();
}

int route_auto(ATCL_ARGS& args)
{
    const auto scope = profile("fitx_route_auto");
    fitx_route_netlist(*fitx_env().get_chip_db_entry());
    return args.ok();
}

int place_unplaced_auto(ATCL_ARGS& args)
{
    const auto scope = profile("fitx_place_unplaced_atoms");
    fitx_place_unplaced_atoms(netlist(), *fitx_env().get_device(), FITX_LAB_CLUSTER_LIMIT);
    return args.ok();
}

int insert_virtual_ios(ATCL_ARGS& args)
{
    const auto scope = profile("fitx_insert_virtual_ios");
    fitx_insert_virtual_ios(netlist(), *fitx_env().get_algorithm_independent_amu());
    return args.ok();
}

int populate_a2c_carry_chains(ATCL_ARGS& args)
{
    const auto scope = profile("fitx_populate_a2c_carry_chains");
    const CDB_CHIP_DB_ENTRY& chip = *fitx_env().get_chip_db_entry();
    A2C_INTERFACE::get_or_create_instance()->process_carry_chains(chip);
    return args.ok();
}

int mark_as_hipi(ATCL_ARGS& args)
{
    fitx_mark_as_hipi(fitx_find_atom_by_name(args.get_one_arg_option("atom"), netlist()));
    return args.ok();
}

} // namespace

std::vector<ATCL_CMD> fitx_commands()
{
    return {
        {.name = "fitx_load_stage",
         .handler = load_stage,
         .help = "Loads the design of a stage. Until then the commands that need one fail with \"env\". From now on "
                 "this process cannot run the ordinary fit.",
         .options = {atcl_text("stage", "plan, place, route, retime or finalize")
                         .required()
                         .one_of({"plan", "place", "route", "retime", "finalize"})},
         .before_parsing = announce_fitx_flow},
        {"fitx_commit_stage",
         commit_stage,
         "Stores the design as the loaded stage and as every later one, up to finalize; a stage loaded before "
         "routing as the routed one, since the design is routed by then. Answers 1. A design that is not legal as a "
         "final snapshot is refused, and nothing is stored.",
         {atcl_text("stage", "Any stage that is not before the loaded one").required()}},
        {"fitx_apply_atom_settings", apply_atom_settings,
         "Copies the REGISTER_BYPASS assignments onto their registers."},
        {"fitx_run_u2b",
         run_u2b,
         "Brings the port maps up to date.",
         {atcl_text("mode", "prefit, incremental or postfit").required()}},
        {"fitx_check_ip_available", check_ip_available,
         "Answers 1 if the device has a kind of site for every atom, else 0. It does not count the sites."},
        {"fitx_place_constrained", place_constrained, "Moves each atom whose LOCATION names a site to that site."},
        {.name = "fitx_place_atom",
         .handler = place_atom,
         .help = "Puts an atom at coordinates, or else at a gid, or else at a location. Legality is not checked.",
         .options = {atcl_text("atom", "Full name of the atom"), atcl_text("atom_id", "Its id; wins over -atom"),
                     atcl_text("dev_element", "Kind of the location, such as LAB; goes with coordinates or -gid"),
                     atcl_text("gid", "Number of the location"), atcl_text("i", "Index of a routing element"),
                     atcl_text("location", "Name of the location, such as LAB_X3_Y4_N0"), atcl_text("x", "Column"),
                     atcl_text("y", "Row"), atcl_text("z", "Place within the block")},
         .at_least_one_of = {"atom", "atom_id"}},
        {"fitx_route_auto", route_auto,
         "Routes all placed atoms of a design that has no routing yet. Tells of each iteration as it ends."},
        {"fitx_print_route",
         fitx_print_route_command,
         "Prints a route between routing elements over the empty device. Stores nothing.",
         {atcl_list("dst_re_gids", "Gids of destinations"), atcl_list("dst_res", "Names of destinations"),
          atcl_text("src_re", "Name of the source, such as H4_X3_Y4_N0_I2"),
          atcl_text("src_re_gid", "Its gid; wins over -src_re")}},
        {"fitx_place_unplaced_auto", place_unplaced_auto,
         "Places the atoms that have no location. Logic goes to random LABs, six atoms to each. Where the device has "
         "too "
         "few blocks of a kind, it says what the design needs and which size has room."},
        {"fitx_insert_virtual_ios", insert_virtual_ios, "Gives every port a logic cell in place of a pad."},
        {"fitx_populate_a2c_carry_chains", populate_a2c_carry_chains,
         "Groups the cells of carry chains, so that automatic placement keeps them together."},
        {"fitx_mark_as_hipi",
         mark_as_hipi,
         "Makes a register one of the routing fabric, to be placed by hand. Any other name changes nothing.",
         {atcl_text("atom", "Full name of the register").required()}},
    };
}
