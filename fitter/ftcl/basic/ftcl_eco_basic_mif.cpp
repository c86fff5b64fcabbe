#include "fitter/ftcl/basic/ftcl_eco_basic.h"
#include "fitter/ftcl/frame/debug_print.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/user_error.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/init_files.h"
#include "platform/project/qhd_design.h"
#include "platform/project/qhd_project.h"

namespace {

/// The contents of each slice of the file, in its order.
std::vector<std::string> contents_of(const QHD_INIT_FILE& file)
{
    std::vector<std::string> contents;
    for (const CDB_ATOM_NODE* slice : file.slices)
        contents.emplace_back(slice->get_metadata(CDB_CONTENTS_KEY));
    return contents;
}

/// A file that is missing or faulty is passed over, and its memories keep their contents. The new contents are an edit
/// like any other: undo takes them back, and the change report lists each slice that they changed.
bool apply_mif_file(QHD_DESIGN& design, const QHD_INIT_FILE& file)
{
    ftcl_debug_print("    found: %s", file.path.string());
    if (std::error_code ignored; !std::filesystem::exists(file.path, ignored)) {
        ftcl_msg_eco_mif_not_found(file.path.string()).post();
        return false;
    }
    const std::vector<std::string> before = contents_of(file);
    try {
        qhd_load_init_file(design, file);
    } catch (const USER_ERROR& error) {
        ftcl_eco_post_error("ECO: %s", error.what());
        return false;
    }
    for (size_t index = 0; index < file.slices.size(); ++index) {
        const CDB_ATOM_NODE* slice = file.slices[index];
        if (slice->get_metadata(CDB_CONTENTS_KEY) != before[index])
            ftcl_eco_record(
                ftcl_eco_report_make_node_change_table("Load Contents from " + file.name, slice->get_string_hpath(),
                                                       slice->is_lutram() ? "LUTRAM" : "RAM", ftcl_eco_depth()));
    }
    return true;
}

} // namespace

void FTCL_ECO_BASIC::update_mif_files()
{
    QHD_DESIGN& design = QHD_DESIGN::current();
    ftcl_debug_print("Collecting MIF/HEX files");
    const std::vector<QHD_INIT_FILE> files =
        qhd_find_init_files(design, QHD_PROJECT::current().get_project_directory());
    if (!files.empty())
        ftcl_debug_print("Processing updates");

    MSG_POST processed = ftcl_msg_eco_mifs_processed();
    bool has_processed = false;
    for (const QHD_INIT_FILE& file : files) {
        if (!apply_mif_file(design, file))
            continue;
        MSG_POST line = ftcl_msg_eco_processed_mif_content(file.path.string());
        line.set_text_location(file.name);
        processed.add_msg(std::move(line));
        has_processed = true;
    }
    (has_processed ? processed : ftcl_msg_eco_no_mifs_processed()).post();
}
