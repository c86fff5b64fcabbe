#include "host/design_guard.h"
#include "host/device_options.h"
#include "platform/core/messages.h"
#include "platform/core/text.h"
#include "platform/core/user_error.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/project/qhd_project.h"
#include "platform/project/uncommitted_changes.h"
#include "platform/tcl/interpreter.h"
#include "platform/tcl/package.h"

namespace {

FAMILY parse_family(const std::string& text)
{
    return *enum_from_number<FAMILY>(*gen_parse_number<int>(text));
}

void parse_trait(const std::string& text, DEV_PARAMETERS& device)
{
    static const std::map<std::string, TRAIT_KIND> kinds = {
        {"family", TRAIT_KIND::FAMILY}, {"part", TRAIT_KIND::PART}, {"device", TRAIT_KIND::DEVICE}};
    const size_t colon = text.find(':');
    const auto kind = kinds.find(gen_tolower(text.substr(0, colon)));
    const bool has_value = text.ends_with("=0") || text.ends_with("=1");
    const std::optional<int> number = colon != std::string::npos && has_value
                                          ? gen_parse_number<int>(text.substr(colon + 1, text.size() - colon - 3))
                                          : std::nullopt;
    if (kind == kinds.end() || !number)
        throw USER_ERROR("-trait takes KIND:NUMBER=0 or =1, where KIND is family, part or device; not \"{}\"", text);
    device.traits[{kind->second, *number}] = text.ends_with('1');
}

DEV_PARAMETERS parse_device(const ATCL_ARGS& args)
{
    DEV_PARAMETERS device;
    if (args.is_option_given("family"))
        device.family = parse_family(args.get_one_arg_option("family"));
    if (args.is_option_given("size"))
        host_read_size("-size", args.get_one_arg_option("size"), device);
    if (args.is_option_given("tracks"))
        host_read_tracks("-tracks", args.get_one_arg_option("tracks"), device);
    for (const std::string& trait : args.get_mult_arg_option("trait"))
        parse_trait(trait, device);
    return device;
}

// The libraries point into a loaded design, so it has to go the way that tells them. Changes that were not committed
// are not dropped on the way. The design goes only once the project that takes its place has been found, so that a
// refused command keeps it.
std::function<void()> end_loaded_fit(const ATCL_ARGS& args)
{
    host_refuse_while_fitting(args.command().name);
    qhd_require_no_uncommitted_changes();
    return [interp = args.interp()] {
        if (FITCC_ENV::get_env())
            eval_words_or_throw(interp, {"delete_fitter_netlist"});
    };
}

// The script of vormlin_fit --eco edits the design that the run loaded from its project, and the run commits it there
// when the script ends: nothing in the script may close that project or put another in its place.
void refuse_in_eco_script(std::string_view command)
{
    if (host_is_eco_running())
        throw USER_ERROR("{} cannot run in the script of vormlin_fit --eco, which commits the design that it loaded to "
                         "project {} when the script ends",
                         command, QHD_PROJECT::current().get_revision_name());
}

int project_new(ATCL_ARGS& args)
{
    refuse_in_eco_script(args.command().name);
    const std::function<void()> end_fit = end_loaded_fit(args);
    QHD_PROJECT::create({.name = args.get_one_arg_option("name"),
                         .blif = args.get_one_arg_option("blif"),
                         .device = parse_device(args),
                         .seed = args.get_uint_arg_option("seed").value_or(1)},
                        end_fit);
    return args.ok();
}

int project_open(ATCL_ARGS& args)
{
    const std::string& name = args.get_one_arg_option("name");
    // The script of --eco edits the design that the run loaded from its project, and the run commits it.
    if (host_is_eco_running() && QHD_PROJECT::is_open(name)) {
        msg_info("Project {} is open already: vormlin_fit --eco opened it and loaded its design", name);
        return args.ok();
    }
    refuse_in_eco_script(args.command().name);
    QHD_PROJECT::open(name, end_loaded_fit(args));
    return args.ok();
}

int project_close(ATCL_ARGS& args)
{
    QHD_PROJECT::current();
    refuse_in_eco_script(args.command().name);
    end_loaded_fit(args)();
    QHD_PROJECT::close();
    return args.ok();
}

int project_update(ATCL_ARGS& args)
{
    host_refuse_while_fitting("project_update");
    QHD_PROJECT::current().update_source(args.get_one_arg_option("blif"), args.get_mult_arg_option("preserve"));
    return args.ok();
}

int set_assignment(ATCL_ARGS& args)
{
    QHD_PROJECT::current().set_assignment(acf_parse_variable(args.get_one_arg_option("name")),
                                          args.get_one_arg_option("value"), args.get_one_arg_option("to"));
    return args.ok();
}

const ATCL_GLOBAL_COMMANDS l_commands({
    {"project_new",
     project_new,
     "Creates and opens a project in the folder <name>.vormlin. An earlier one there is kept as <name>.vormlin.bak. It "
     "refuses while the loaded design has changes that are not committed.",
     {atcl_text("name", "Name of the project, or a path whose last part is its name").positional(),
      atcl_text("blif", "File with the logic").required(),
      atcl_text("family", "Device family; 48 if not given").one_of({"48", "28", "15", "50"}),
      atcl_text("size", "Tiles of the device, as WxH; made to suit the design if not given"),
      atcl_int("tracks", "Wires that start in each tile and direction"), atcl_uint("seed", "Seed of the placer"),
      atcl_list("trait", "KIND:NUMBER=0|1 turns a family, part or device trait off or on")}},
    {"project_open",
     project_open,
     "Opens the project in the folder <name>.vormlin. It refuses while the loaded design has changes that are not "
     "committed.",
     {atcl_text("name", "Name of the project, or a path whose last part is its name").positional()}},
    {"project_close", project_close,
     "Closes the project. It refuses while the loaded design has changes that are not committed."},
    {"project_update",
     project_update,
     "Gives the project changed logic for the next fit or recompile.",
     {atcl_text("blif", "File with the logic").required(),
      atcl_list("preserve", "Partitions that the next fit takes unchanged from the final snapshot; the top one is "
                            "called root_partition")}},
    {"set_assignment",
     set_assignment,
     "Sets a project option, or PARTITION (default, debug, imported, reconfigurable), LOCATION (LAB_X3_Y4_N0 or "
     "X3_Y4) or REGION ({X1 Y1 X4 Y6; ...}) of an instance.",
     {atcl_text("to", "Instance, with | between its levels"), atcl_text("name", "Name or number").positional(),
      atcl_text("value", "New value; empty removes the assignment").positional()}},
});

} // namespace
