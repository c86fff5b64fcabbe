#pragma once

#include "platform/core/enums/vcm_placement_legality_mode.h"
#include "platform/core/enums/vcm_state.h"
#include "platform/core/forest.h"
#include "platform/core/geometry.h"
#include "platform/engines/editor/lchip_hipi_manager.h"
#include "platform/engines/editor/vcm_results.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_journal.h"

class VCM_CHANGE_LOG;
class VCM_PENDING_WORK;

using VCM_ITERM_FOREST = QGL_FOREST<CDB_ATOM_ITERM*>;

/// The editor of the current design. An edit changes the netlist at once; `implement` later makes placement and routing
/// agree with it. The editor hears of edits through the databases, so those made behind its back are implemented and
/// undone like its own. Destroying it keeps every edit, and the next editor finds what is still to do.
class VCM {
public:
    /// Below PLACED there is nothing to implement, and below ROUTED nothing is routed.
    explicit VCM(VCM_STATE state);
    ~VCM();

    VCM_STATE get_state() const { return m_state; }

    // Editing. The editor does what it is told: partitions and read-only atoms are the caller's to respect.

    /// Creates missing terminals. On an existing connection it sets the two flags. A source in another partition must
    /// already reach the destination's netlist through boundary ports.
    void connect(const VCM_CONNECTION& connection);
    void connect(const CDB_ATOM_LOGICAL_PORT& source, const CDB_ATOM_LOGICAL_PORT& destination, bool invert = false,
                 bool global = false)
    {
        connect({source, destination, invert, global});
    }
    /// A route that is kept is used again if it suits what the input is connected to at the next `implement`.
    VCM_CONNECTION disconnect(CDB_ATOM_ITERM* iterm, bool remove_routing);
    /// Has every connection through this input routed anew at the next `implement`.
    void reroute(CDB_ATOM_ITERM* iterm);
    /// Hands the route of one terminal to another, unless that has one of its own.
    void move_port_map_and_routing(const CDB_ATOM_LOGICAL_PORT& from, const CDB_ATOM_LOGICAL_PORT& to);

    /// An unplaced atom with one output.
    CDB_ATOM_NODE* create_atom(ATOM_TYPE type, OUTPUT_PORT output, HDB_INSTANCE_NAME* name, CDB_ATOM_NETLIST* netlist,
                               ATOM_MODE mode);
    /// Beside `reference`, under a new name made from the reference's and `suffix`.
    CDB_ATOM_NODE* create_atom(ATOM_TYPE type, OUTPUT_PORT output, const CDB_ATOM_NODE* reference,
                               std::string_view suffix, ATOM_MODE mode);
    /// An unplaced copy with the same inputs and no fanout. Without a name one is invented. A register copied into the
    /// fabric takes only the clock and the data input.
    CDB_ATOM_NODE* duplicate_atom(const CDB_ATOM_NODE* atom, HDB_INSTANCE_NAME* name, ATOM_MODE mode);
    /// Announces an atom made elsewhere, or brings a deleted one back.
    void insert_atom(CDB_ATOM_NODE* atom);
    /// Disconnects and removes it. The object stays valid.
    void delete_atom(CDB_ATOM_NODE* atom);

    void set_atom_parameter(CDB_ATOM_NODE* atom, ATOM_PARAMETER parameter, int64_t value);
    void set_powers_up(CDB_ATOM_NODE* atom, bool high)
    {
        set_atom_parameter(atom, ATOM_PARAMETER::POWERS_UP_HIGH, high);
    }
    void set_lutmask(CDB_ATOM_NODE* atom, uint64_t mask) { atom->set_lutmask(mask); }

    // Placement

    /// NONE unplaces. Refuses a read-only atom and a site that is taken or of the wrong kind; legality is for later.
    /// An atom that leaves its site has its connections routed anew, even if it comes back. A fabric register keeps
    /// them.
    bool set_location(CDB_ATOM_NODE* atom, GID site);
    /// A legal free site for the atom in that tile, or why there is none. Moves nothing.
    VCM_FIND_LOC_RESULT find_location_at_xy(CDB_ATOM_NODE* atom, XY tile) const;
    VCM_IMPLEMENT_STATUS
    check_placement_legality(GID site,
                             VCM_PLACEMENT_LEGALITY_MODE mode = VCM_PLACEMENT_LEGALITY_MODE::BLOCK_RULES) const;
    /// These place unplaced atoms near their neighbours and implement. After a failure nothing has changed.
    VCM_RESULT place_all();
    VCM_RESULT place_nodes(std::span<const ATOM_ID> atoms);
    LCHIP_HIPI_MANAGER get_hipi_legality() const { return LCHIP_HIPI_MANAGER(m_chip); }

    // Implementation and undo

    /// Checks what changed, gives unplaced fabric registers their sites and routes what is pending, at a cost that
    /// follows the change. After a failure the design is as it was before the call and the edits are still pending.
    VCM_RESULT implement(const VCM_IMPLEMENT_ARGS* args = nullptr);

    /// The timer catches up whenever it is asked, so these change no result; the mode is reported back by `implement`.
    void set_implement_sta_option(VCM_IMPLEMENT_STA_MODE mode) { m_sta_mode = mode; }
    void set_implement_skip_iu2b2(bool skip) { m_skip_iu2b2 = skip; }
    void set_implement_skip_idat(bool skip) { m_skip_idat = skip; }
    bool is_timing_update_skipped() const { return m_skip_iu2b2 || m_skip_idat; }

    CHECKPOINT_ID get_checkpoint_id() const { return CDB_JOURNAL::get().get_checkpoint(); }
    VCM_RESTORE_RESULT restore_checkpoint(CHECKPOINT_ID checkpoint);
    /// Moves the point to which `undo_all` returns. Earlier checkpoints stay restorable.
    void clear_checkpoint_data() { m_undo_base = get_checkpoint_id(); }
    VCM_RESTORE_RESULT undo_all() { return restore_checkpoint(m_undo_base); }

    // Queries

    VCM_MODIFIED_ATOMS get_modified_atoms() const;
    /// The live atoms that have changed since the last successful implementation, in order of first change.
    std::vector<CDB_ATOM_NODE*> get_pending_atoms() const;
    bool is_timing_dont_touch(const CDB_ATOM_NODE* atom) const;

    /// Enters the present delay of each segment up to `iterm`; none for a link inside a block. False if it is unrouted.
    bool get_current_delays_for_connection(CDB_ATOM_ITERM* iterm, VODAZ::DELAY_BUDGETS& delays) const;
    /// For the leaves that are routed.
    void get_current_delays_for_iterm_forest(const VCM_ITERM_FOREST& forest, VODAZ::DELAY_BUDGETS& delays) const;
    /// The connections that would take the place of a register or one-input LUT, with the wire delay that they span
    /// now.
    bool get_current_delays_for_remove_node(const CDB_ATOM_NODE* atom, VODAZ::DELAY_BUDGETS& delays,
                                            std::vector<CDB_ATOM_ITERM*>& sinks) const;
    /// The inputs that can only be rerouted together with `iterm`. Roots are driven by a real driver, the data input of
    /// a fabric register is the parent of the register's fanouts, and leaves are real sinks. Each member gives this
    /// forest.
    VCM_ITERM_FOREST get_iterm_forest_for_reroute_with_shared_tlp_iterms(CDB_ATOM_ITERM* iterm) const;

private:
    VCM_RESULT place_and_implement(const std::vector<CDB_ATOM_NODE*>& atoms);
    VCM_IMPLEMENT_STATUS check_before_routing(const VCM_PENDING_WORK& work, const VCM_IMPLEMENT_ARGS& args) const;

    CDB_CHIP_DB_ENTRY& m_chip;
    VCM_STATE m_state;
    CDB_JOURNAL::SESSION m_session;
    std::unique_ptr<VCM_CHANGE_LOG> m_changes;
    CHECKPOINT_ID m_undo_base;
    VCM_IMPLEMENT_STA_MODE m_sta_mode = VCM_IMPLEMENT_STA_MODE::PERFORM_ANALYSIS_ONLY;
    bool m_skip_iu2b2 = false;
    bool m_skip_idat = false;
};

/// Takes back everything done in its scope unless it is dismissed.
class CHECKPOINT_GUARD {
public:
    explicit CHECKPOINT_GUARD(VCM& vcm) : m_vcm(&vcm), m_checkpoint(vcm.get_checkpoint_id()) {}
    ~CHECKPOINT_GUARD()
    {
        if (m_vcm)
            m_vcm->restore_checkpoint(m_checkpoint);
    }
    CHECKPOINT_GUARD(const CHECKPOINT_GUARD&) = delete;
    CHECKPOINT_GUARD& operator=(const CHECKPOINT_GUARD&) = delete;

    void dismiss() { m_vcm = nullptr; }

private:
    VCM* m_vcm;
    CHECKPOINT_ID m_checkpoint;
};
