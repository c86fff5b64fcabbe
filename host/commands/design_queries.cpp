#include "platform/netlist/blif_writer.h"
#include "platform/project/checker/check_design.h"
#include "platform/project/design_checksum.h"
#include "platform/project/qhd_database.h"
#include "platform/tcl/package.h"

namespace {

int check_design_command(ATCL_ARGS& args)
{
    const QHD_DESIGN_SCOPE design;
    // Judged against the stage that it is loaded for, whose snapshot a commit would store.
    return args.ok_list(check_design(design->get_chip(), design->get_current_snapshot()));
}

int design_checksum(ATCL_ARGS& args)
{
    const QHD_DESIGN_SCOPE design;
    return args.ok(qhd_design_checksum(design->get_chip()));
}

int write_blif(ATCL_ARGS& args)
{
    const QHD_DESIGN_SCOPE design;
    blif_write_file(args.get_one_arg_option("file"), *design->get_top_netlist());
    return args.ok();
}

const ATCL_GLOBAL_COMMANDS l_commands({
    {"check_design", check_design_command,
     "Lists the violations in the loaded design, or else in the latest snapshot. Empty when it is legal for the "
     "stage that it is loaded for."},
    {"design_checksum", design_checksum,
     "Digest of the netlist, parameters, placement and routing of the loaded design, or else of the latest snapshot."},
    {"write_blif",
     write_blif,
     "Writes the logic of the loaded design, or else of the latest snapshot, as flat BLIF.",
     {atcl_text("file", "File to write").positional()}},
});

} // namespace
