#include "fitter/ftcl/basic/ftcl_eco_basic.h"
#include "fitter/ftcl/frame/debug_print.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/user_error.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/project/init_files.h"
#include "platform/project/qhd_design.h"
#include "platform/project/qhd_project.h"

namespace {

/// Runs a change as an undo action. Those leave no record, so no later undo takes it back, and the editor does not
/// count it among its edits.
void change_for_good(std::function<void()> change)
{
    const CDB_JOURNAL::SESSION session;
    CDB_JOURNAL& journal = CDB_JOURNAL::get();
    const CHECKPOINT_ID now = journal.get_checkpoint();
    journal.record(std::move(change));
    journal.restore(now);
}

/// A file that is missing or faulty is passed over, and its memories keep their contents.
bool apply_mif_file(QHD_DESIGN& design, const QHD_INIT_FILE& file)
{
    ftcl_debug_print("    found: %s", file.path.string());
    if (std::error_code ignored; !std::filesystem::exists(file.path, ignored)) {
        ftcl_msg_eco_mif_not_found(file.path.string()).post();
        return false;
    }
    try {
        change_for_good([&] { qhd_load_init_file(design, file); });
        return true;
    } catch (const USER_ERROR& error) {
        ftcl_eco_post_error("ECO: %s", error.what());
        return false;
    }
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
