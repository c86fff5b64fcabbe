#pragma once

#include "fitter/ftcl/reports/report_row.h"

// The changes made since the last commit, kept by table title until the commit files them in the fit report.

// Registers a table's rows. With `show`, which is atcl_is_ipc_sh_mode(), they are also put in the report at once.
void ftcl_eco_report_record_change(FTCL_ECO_REPORT_ROW table, bool show);

// Spans one command that may record changes and then be rolled back. What is recorded inside counts only once `keep`
// is called, and only if the scopes around it are kept too. The rows' Pre_CID becomes the checkpoint before the
// outermost command, so that reverting to it undoes all of that command.
class FTCL_ECO_CHANGE_SCOPE {
public:
    // Takes the size of the checkpoint stack before the command pushed anything.
    explicit FTCL_ECO_CHANGE_SCOPE(int checkpoint_before);
    ~FTCL_ECO_CHANGE_SCOPE();
    FTCL_ECO_CHANGE_SCOPE(const FTCL_ECO_CHANGE_SCOPE&) = delete;
    FTCL_ECO_CHANGE_SCOPE& operator=(const FTCL_ECO_CHANGE_SCOPE&) = delete;

    // Keeps what has been recorded so far.
    void keep();

private:
    friend void ftcl_eco_report_record_change(FTCL_ECO_REPORT_ROW table, bool show);

    struct PENDING {
        FTCL_ECO_REPORT_ROW table;
        bool show;
    };

    static FTCL_ECO_CHANGE_SCOPE* s_innermost;

    FTCL_ECO_CHANGE_SCOPE* m_outer;
    int m_checkpoint_before;
    std::vector<PENDING> m_pending;
};

// After every undo: the changes that came after the checkpoint are "Reverted", in the registry and in the report.
void ftcl_eco_report_restore_checkpoint(int checkpoint);

// When the editing context ends. Checkpoints count from 0 again, so the rows that are still "Current" become
// "Previous", as a new load would make them: their Pre_CID is -1, and their action is refused. Committed rows stay
// "Current", as the stored report shows them, unless the design stays loaded for more edits.
void ftcl_eco_report_end_context(bool design_stays_loaded);

// When a design is loaded: clears the stale query panels, and makes the report's change rows "Previous".
void ftcl_eco_report_init_on_load();

// When the design is unloaded: changes that were not committed are forgotten.
void ftcl_eco_report_drop_changes();

// Files the changes in the change folder and forgets them. After failed checks the edits stay, and so do their rows.
void ftcl_eco_report_commit_changes(bool checks_passed);

// Files the changes in the change folder for a commit that passed its checks, so that the reports that it writes list
// them. Unless it is kept, once the design is stored, they leave the folder again and stay registered: a refused write
// keeps the edits, and the reports must go on describing the design on disk.
class FTCL_ECO_CHANGE_FILING {
public:
    FTCL_ECO_CHANGE_FILING();
    ~FTCL_ECO_CHANGE_FILING();
    FTCL_ECO_CHANGE_FILING(const FTCL_ECO_CHANGE_FILING&) = delete;
    FTCL_ECO_CHANGE_FILING& operator=(const FTCL_ECO_CHANGE_FILING&) = delete;

    // Forgets the changes, as ftcl_eco_report_commit_changes does.
    void keep();

private:
    // By title, the rows that the folder's table had before; none where there was no table.
    std::vector<std::pair<std::string, size_t>> m_rows_before;
    bool m_is_kept = false;
};

// Writes the change folder to <revision>.fit.eco.rpt in the output directory, so that it describes the design on disk:
// where its fit left a record, with the nodes that are not as the fit stored them, and no report where there are none.
void ftcl_eco_write_change_report();
