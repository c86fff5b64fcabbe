#pragma once

#include "fitter/ftcl/eco/ftcl_eco_state.h"
#include "fitter/ftcl/reports/change_registry.h"
#include "platform/engines/editor/vcm.h"

#include <tcl.h>

#include <optional>

class FITCC_ENV;

/// The editor of the loaded design with the user's undo stack. It is made on first use and ends with a commit, an
/// unload, a timing update, a snapshot switch, the wholesale algorithms or its fitter environment; so never keep it
/// across a call that evaluates Tcl.
class FTCL_ECO_CONTEXT {
public:
    static FTCL_ECO_CONTEXT& get();
    /// Null when there is none.
    static FTCL_ECO_CONTEXT* get_existing();
    static void destroy();
    /// Ends the context while the design stays loaded, so that the next one counts its checkpoints from 0 again. A
    /// number taken before would name a checkpoint of the next context, so the user is told when there was one.
    static void restart();
    /// For a context that ended as if the design were to be unloaded, when it stays loaded after all.
    static void announce_restart(bool had_checkpoints);

    /// While one lives, the history ends without a word: for work whose checkpoints nobody could restore, as that of
    /// a recompile, or of a script that ends where the history began, which a commit follows in `vormlin_fit --eco`.
    class UNANNOUNCED_RESTARTS {
    public:
        UNANNOUNCED_RESTARTS() { ++s_depth; }
        ~UNANNOUNCED_RESTARTS() { --s_depth; }
        UNANNOUNCED_RESTARTS(const UNANNOUNCED_RESTARTS&) = delete;
        UNANNOUNCED_RESTARTS& operator=(const UNANNOUNCED_RESTARTS&) = delete;

        static bool are_on() { return s_depth > 0; }

    private:
        static inline int s_depth = 0;
    };

    /// Keeps the context out of reach while a command works with editors of its own, for a command that ends the
    /// history only once it has succeeded. Dismissed, the context that it holds ends as `restart` ends one; otherwise
    /// any context made meanwhile goes, and the one that it holds comes back with its checkpoints, unless its fitter
    /// environment has ended meanwhile.
    class SET_ASIDE {
    public:
        SET_ASIDE();
        ~SET_ASIDE();
        SET_ASIDE(const SET_ASIDE&) = delete;
        SET_ASIDE& operator=(const SET_ASIDE&) = delete;

        void dismiss();

    private:
        FTCL_ECO_CONTEXT* m_context;
        /// A context does not outlive its fitter environment.
        const FITCC_ENV* m_env;
    };

    FITCC_ENV& env;
    VCM vcm;
    /// Handed to every legalization. Budgets and priorities stay for the life of the context.
    VCM_IMPLEMENT_ARGS implement_args;
    /// Entry k is the state before the k-th change. Its size is the checkpoint number that users see.
    std::vector<CHECKPOINT_ID> checkpoints;
    /// Tells this context from earlier and later ones.
    const uint64_t serial;

    CHECKPOINT_ID get_checkpoint_id() const { return vcm.get_checkpoint_id(); }
    /// Leaves the stack alone.
    void restore_checkpoint(CHECKPOINT_ID checkpoint) { vcm.restore_checkpoint(checkpoint); }
    /// The checkpoint number, as change rows record it.
    int get_checkpoint_number() const { return static_cast<int>(checkpoints.size()); }
    /// Returns to the state before the `count`-th change, which leaves `count` entries on the stack.
    void undo_to(size_t count);

    /// Implements what is pending, unless modified nodes still wait for a place. With an interpreter, a failure leaves
    /// its text as the result. Restores nothing; the details are in `l_eco_state.last_result`.
    VCM_IMPLEMENT_STATUS legalize(Tcl_Interp* interp = nullptr);

    /// Checks nothing: partitions and read-only nodes are the caller's to respect.
    void connect(CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* oterm, bool remove_routing, bool invert, bool global);
    void disconnect(CDB_ATOM_ITERM* iterm, bool remove_routing) { vcm.disconnect(iterm, remove_routing); }
    void delete_atom(CDB_ATOM_NODE* node) { vcm.delete_atom(node); }
    void reroute(CDB_ATOM_ITERM* iterm) { vcm.reroute(iterm); }
    bool set_location(CDB_ATOM_NODE* node, GID gid) { return vcm.set_location(node, gid); }

    std::vector<CDB_ATOM_NODE*> get_unconnected_modified_nodes() const;
    std::vector<CDB_ATOM_NODE*> get_unplaced_modified_nodes(bool without_pipeline_registers) const;

private:
    FTCL_ECO_CONTEXT(FITCC_ENV& environment, VCM_STATE state);
};

/// Takes back all that happens in its scope unless it is dismissed: the edits, and the change rows recorded for them.
/// Stack entries that nested subcommands pushed stay, but lead to the state that it went back to.
class FTCL_ECO_ROLLBACK {
public:
    FTCL_ECO_ROLLBACK();
    ~FTCL_ECO_ROLLBACK();
    FTCL_ECO_ROLLBACK(const FTCL_ECO_ROLLBACK&) = delete;
    FTCL_ECO_ROLLBACK& operator=(const FTCL_ECO_ROLLBACK&) = delete;

    void dismiss();

private:
    uint64_t m_context;
    CHECKPOINT_ID m_checkpoint;
    FTCL_ECO_CHANGE_SCOPE m_changes;
    bool m_is_armed = true;
};

/// Marks an ECO command under way. Commands of other packages, such as post-fit synthesis, change the design behind the
/// editor; the journal keeps what they did from the load on, whether an editor lives or not. So the outermost ECO
/// command first gives such a change a checkpoint of its own, which undo takes back like any other, or ends the history
/// where the journal has forgotten it. Each records where it ended.
class FTCL_ECO_COMMAND_SCOPE {
public:
    /// A front end is a command of ::vormlin::eco, whose subcommands run for the user.
    explicit FTCL_ECO_COMMAND_SCOPE(bool is_front_end = false);
    ~FTCL_ECO_COMMAND_SCOPE();
    FTCL_ECO_COMMAND_SCOPE(const FTCL_ECO_COMMAND_SCOPE&) = delete;
    FTCL_ECO_COMMAND_SCOPE& operator=(const FTCL_ECO_COMMAND_SCOPE&) = delete;

    /// Whether the subcommand that runs now was called by the user, typed, in a script or through a command of
    /// ::vormlin::eco, who must be told why it failed. The flows and commands that evaluate subcommands of their own
    /// try some that may fail, and say what failed themselves.
    static bool runs_for_user() { return s_depth == 1 || (s_depth == 2 && s_is_front_end); }

    /// For an outermost command that fails, by an error or an exception such as want of memory, once the guards of
    /// its steps have been dismissed: the design and the history go back to its start. It runs by itself on an
    /// exception; one that answers an error calls it.
    void take_back() const;

    /// For a script of the user's that an ECO command runs: its commands count as typed, each the outermost.
    class USER_SCRIPT {
    public:
        USER_SCRIPT();
        ~USER_SCRIPT()
        {
            s_depth = m_depth;
            s_is_front_end = m_is_front_end;
        }
        USER_SCRIPT(const USER_SCRIPT&) = delete;
        USER_SCRIPT& operator=(const USER_SCRIPT&) = delete;

        /// For what the script's last commands changed.
        void finish() const { adopt_outside_changes(); }

    private:
        const int m_depth;
        const bool m_is_front_end;
    };

private:
    /// Where the history stood as the outermost command began, once it had adopted the changes made outside.
    struct START {
        uint64_t context = 0;
        size_t entries = 0;
        CHECKPOINT_ID checkpoint{};
    };

    static void adopt_outside_changes();
    static void settle();

    std::optional<START> m_start;
    int m_exceptions = 0;

    static inline int s_depth = 0;
    /// Whether the outermost command is a front end.
    static inline bool s_is_front_end = false;
};

/// Switches incremental timing, and answers the present checkpoint.
CHECKPOINT_ID ftcl_eco_set_run_idat(bool value);

/// Those with an input that has no source, or an output that has no fanout.
std::vector<CDB_ATOM_NODE*> ftcl_eco_copy_unconnected_nodes(const std::vector<CDB_ATOM_NODE*>& nodes);
std::vector<CDB_ATOM_NODE*> ftcl_eco_copy_unplaced_nodes(const std::vector<CDB_ATOM_NODE*>& nodes,
                                                         bool without_pipeline_registers);

/// Evaluates a command that cannot fail unless an invariant is broken, or Tcl refuses to go deeper: that throws
/// ATCL_LIMIT_ERROR, so the command under way fails with Tcl's error and its scope guards take back its edits.
void ftcl_eco_eval(Tcl_Interp* interp, const std::vector<std::string>& words);
/// Whether it succeeded and answered an integer other than 0. In batch mode a refusal is a Tcl error. Tcl's refusal
/// throws as above.
bool ftcl_eco_eval_int(Tcl_Interp* interp, const std::vector<std::string>& words);
