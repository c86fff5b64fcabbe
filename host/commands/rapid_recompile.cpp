// The package rapid_recompile, through which ecoshell's recompile flow takes a changed source into the fitted design.

#include "platform/core/user_error.h"
#include "platform/fitter/cut_atom_dumper.h"
#include "platform/fitter/recompile/rr_run.h"
#include "platform/project/qhd_project.h"
#include "platform/project/uncommitted_changes.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/tcl/interpreter.h"
#include "platform/tcl/package.h"

#include <boost/algorithm/string/replace.hpp>

namespace {

const std::string& word(const ATCL_ARGS& args)
{
    return args.get_one_arg_option("argument");
}

std::string escaped_name(const CDB_ATOM_NODE* cell)
{
    std::string name = cell->get_string_hpath();
    for (const auto& [character, entity] : {std::pair("&", "&amp;"), {"<", "&lt;"}, {"\"", "&quot;"}, {"\\", "&#92;"}})
        boost::replace_all(name, character, entity);
    return name;
}

std::string describe_as_html(const RR_NETLIST_DIFF& diff)
{
    std::string text = "<ul>\n";
    for (const CDB_ATOM_NODE* cell : diff.get_new_cells())
        text += fmt::format("<li>{} {}</li>\n", diff.find_fitted(cell) ? "Changed" : "New", escaped_name(cell));
    return text + "</ul>\n";
}

std::string describe_as_graph(const RR_NETLIST_DIFF& diff)
{
    std::string text = "digraph clouds {\n";
    for (const CDB_ATOM_NODE* cell : diff.get_new_cells()) {
        for (const CDB_ATOM_ITERM* iterm : cell->iterms()) {
            if (const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::LOCAL))
                text += fmt::format("\"{}\" -> \"{}\"\n", escaped_name(source->get_my_node()), escaped_name(cell));
        }
    }
    return text + "}\n";
}

// A run takes the loaded design to the project's source, which would drop the changes that are not committed.
int pre_check(ATCL_ARGS& args)
{
    qhd_require_no_uncommitted_changes();
    return args.ok(!RR_RUN::start().is_skipped());
}

int init_partition(ATCL_ARGS& args)
{
    RR_RUN::current().select_partition(word(args));
    return args.ok();
}

int get_info(ATCL_ARGS& args)
{
    const RR_RUN& run = RR_RUN::current();
    const std::string file = gen_get_project_output_directory() / args.get_one_arg_option("file");
    if (word(args) == "qsyn_skipped")
        return args.ok(run.is_skipped());
    if (word(args) == "diff_html" || word(args) == "cloud_html")
        fio_write_file(file, describe_as_html(run.get_diff()));
    else if (word(args) == "cloud_dot")
        fio_write_file(file + ".dot", describe_as_graph(run.get_diff()));
    else
        return args.error("rr get_info takes qsyn_skipped, diff_html, cloud_html or cloud_dot");
    return args.ok();
}

int check(ATCL_ARGS& args)
{
    const RR_RUN& run = RR_RUN::current();
    if (word(args) == "netlist_diff")
        return args.ok(run.is_netlist_diff_small());
    if (word(args) == "cloud_diff")
        return args.ok(run.is_cloud_diff_small());
    if (word(args) == "placement_support")
        return args.ok(run.check_placement_support());
    return args.error("rr check takes netlist_diff, cloud_diff or placement_support");
}

int debug_dump(ATCL_ARGS& args)
{
    const CDB_ATOM_NETLIST& netlist = RR_RUN::current().get_fitted_netlist();
    CUT_ATOM_DUMPER(*CDB_CHIP_DB_ENTRY::get())
        .dump_netlist(netlist, gen_get_project_output_directory() / (word(args) + ".netlist"));
    return args.ok();
}

int legalize(ATCL_ARGS& args)
{
    RR_RUN::current().place_new_cells();
    const bool ok = eval_words(args.interp(), {"eco", "legalize", "skip_undo_on_fail"}) == TCL_OK &&
                    atcl_get_int_result(args.interp()).value_or(0) != 0;
    return args.ok(ok);
}

template <auto STEP>
int run_step(ATCL_ARGS& args)
{
    (RR_RUN::current().*STEP)();
    return args.ok(1);
}

/// The comparison works on the netlists as they are: it needs no buffers at the edges of changed logic.
int skip_step(ATCL_ARGS& args)
{
    RR_RUN::current();
    return args.ok(1);
}

const std::map<std::string, ATCL_HANDLER> l_steps{
    {"pre_check", pre_check},
    {"init", skip_step},
    {"init_partition", init_partition},
    {"get_info", get_info},
    {"check", check},
    {"debug_dump", debug_dump},
    {"diff_netlist", run_step<&RR_RUN::diff_netlist>},
    {"insert_fibs", skip_step},
    {"diff_clouds", skip_step},
    {"replace_clouds_and_sweep", run_step<&RR_RUN::replace_clouds_and_sweep>},
    {"remove_fibs", skip_step},
    {"extract_placement_hints", run_step<&RR_RUN::extract_placement_hints>},
    {"commit_partition", run_step<&RR_RUN::commit_partition>},
    {"commit", run_step<&RR_RUN::commit>},
    {"legalize", legalize},
    {"finalize", run_step<&RR_RUN::finalize>},
};

int rr(ATCL_ARGS& args)
{
    const auto step = l_steps.find(args.get_one_arg_option("step"));
    if (step == l_steps.end())
        throw USER_ERROR("rr has no step \"{}\"", args.get_one_arg_option("step"));
    return step->second(args);
}

const ATCL_PACKAGE l_package(
    "rapid_recompile",
    {{"rr",
      rr,
      "One step of a rapid recompile. `eco recompile_flow` takes them in order.",
      {atcl_text("step", "pre_check, init, init_partition, get_info, check, debug_dump, diff_netlist, insert_fibs, "
                         "diff_clouds, replace_clouds_and_sweep, remove_fibs, extract_placement_hints, "
                         "commit_partition, commit, legalize or finalize")
           .positional(),
       atcl_text("argument", "The partition, key, check or name that the step takes").positional().optional(),
       atcl_text("file", "The file that get_info writes").positional().optional()}}},
    nullptr, ATCL_AUDIENCE::LIBRARIES);

} // namespace
