#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

/// A position in the journal. Later positions are larger, and none is given for two different states.
using CHECKPOINT_ID = uint64_t;

/// The undo log under the netlist, placement and routing databases.
///
/// Each lowest-level change of the current design leaves one action that takes it back, so it does not matter whether
/// an edit came through the editor or was made directly. An undo action notifies observers as the edit did; derived
/// data such as timing therefore needs no log of its own.
class CDB_JOURNAL {
public:
    /// Changes are recorded while at least one session lives. The log is dropped with the last.
    class SESSION {
    public:
        SESSION();
        ~SESSION();
        SESSION(const SESSION&) = delete;
        SESSION& operator=(const SESSION&) = delete;
    };

    /// Takes back every change made in its scope unless it is dismissed, and keeps the journal recording meanwhile.
    class ROLLBACK {
    public:
        ROLLBACK() : m_checkpoint(get().get_checkpoint()) {}
        ~ROLLBACK()
        {
            if (m_is_armed)
                get().restore(m_checkpoint);
        }
        ROLLBACK(const ROLLBACK&) = delete;
        ROLLBACK& operator=(const ROLLBACK&) = delete;

        void dismiss() { m_is_armed = false; }

    private:
        SESSION m_session;
        CHECKPOINT_ID m_checkpoint;
        bool m_is_armed = true;
    };

    static CDB_JOURNAL& get();

    bool is_recording() const { return m_sessions > 0 && !m_restoring; }
    bool is_restoring() const { return m_restoring; }

    /// Actions run newest first, so each finds exactly the state that its change left.
    template <class UNDO>
    void record(UNDO&& undo)
    {
        if (is_recording())
            m_entries.push_back({m_next++, std::forward<UNDO>(undo)});
        else
            note_unrecorded();
    }
    /// For a change that no session records: it ends the history before it, since no restore could take it back. The
    /// changes of a restore are none.
    void note_unrecorded()
    {
        if (!m_restoring)
            m_first_kept = ++m_next;
    }

    CHECKPOINT_ID get_checkpoint() const { return m_next; }
    /// Whether a change made since `checkpoint` was taken still stands.
    bool has_changes_since(CHECKPOINT_ID checkpoint) const
    {
        return !m_entries.empty() && m_entries.back().position >= checkpoint;
    }
    /// The position of the newest change that still stands; none while none does. Positions are never given twice, so
    /// while it is the same, no change after it stands and none before it was taken back.
    std::optional<CHECKPOINT_ID> get_newest_change() const
    {
        return m_entries.empty() ? std::nullopt : std::optional(m_entries.back().position);
    }
    /// Whether `restore` still leads back to the state of `checkpoint`: the history has not been forgotten since.
    bool can_restore(CHECKPOINT_ID checkpoint) const { return checkpoint >= m_first_kept; }

    /// Takes back every change still standing that was made after `checkpoint` was taken. A checkpoint whose own
    /// state has been undone since is harmless: it leads back to the state that the earlier restore left.
    void restore(CHECKPOINT_ID checkpoint);

    /// Forgets all history. For changes that cannot be undone, such as replacing the design.
    void clear();

private:
    struct ENTRY {
        CHECKPOINT_ID position;
        std::function<void()> undo;
    };

    std::vector<ENTRY> m_entries;
    CHECKPOINT_ID m_next = 0;
    /// The first position that `clear` left restorable.
    CHECKPOINT_ID m_first_kept = 0;
    int m_sessions = 0;
    bool m_restoring = false;
};
