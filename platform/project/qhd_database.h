#pragma once

#include "platform/core/files.h"
#include "platform/project/qhd_design.h"

/// "placed", "final".
std::string qhd_snapshot_name(SNAPSHOT snapshot);
std::optional<SNAPSHOT> qhd_parse_snapshot(std::string_view name);

/// Moves the design between memory and the snapshots of the open project. Failures are USER_ERRORs.
///
/// The current snapshots are the stages of one fit. A commit drops those that the design does not descend from, except
/// that the final snapshot of an earlier fit stays loadable until a new one replaces it. The fast-forward view stands
/// beside the retimed snapshot: the retimed and final designs of its fit descend from it.
class QHD_DATABASE_UTILS {
public:
    /// Unloads the design that was loaded. SYNTHESIZED reads the source with the assignments as they are now.
    static QHD_DESIGN& load_design(SNAPSHOT snapshot);
    /// Makes a design that was built in memory the loaded one, while there is none.
    static QHD_DESIGN& adopt_design(std::unique_ptr<QHD_DESIGN> design);
    static void unload_design();

    /// Stores the loaded design as its current snapshot.
    static void commit_design();
    /// Refuses, before any work, a store of the snapshot that could not write its file.
    static void expect_storable(SNAPSHOT snapshot);

    /// Whether it can be loaded. SYNTHESIZED always can.
    static bool exists(SNAPSHOT snapshot);
    /// Whether it belongs to the most recent fit.
    static bool is_current(SNAPSHOT snapshot);
    /// The furthest current snapshot that is not past `limit`; never the side branch FASTFORWARD.
    static SNAPSHOT get_latest_snapshot(SNAPSHOT limit = SNAPSHOT::FINAL);
    static FIO_PATH get_snapshot_path(SNAPSHOT snapshot);

    /// A model of a stored snapshot, without loading it. Writing to a snapshot that does not exist does nothing.
    static std::optional<std::string> read_model(SNAPSHOT snapshot, std::string_view name);
    static std::optional<QHD_DESIGN::MODELS> read_models(SNAPSHOT snapshot);
    static void write_model(SNAPSHOT snapshot, std::string_view name, std::string bytes);

    /// The seconds that reading the loaded design took, when the last load took up a design that queries had read and
    /// kept; else 0.
    static double get_taken_up_seconds();

private:
    static bool is_stored(SNAPSHOT snapshot);
};

/// The loaded design, or else the project's latest snapshot for the life of the scope. A snapshot that a scope loads is
/// kept afterwards, out of sight, for the next scope or fit to take up while it is as it was read: a load or an unload
/// of any design drops it. A scope with a purpose says when it reads the design for it.
class QHD_DESIGN_SCOPE {
public:
    explicit QHD_DESIGN_SCOPE(std::string_view purpose = {});
    ~QHD_DESIGN_SCOPE();
    QHD_DESIGN_SCOPE(const QHD_DESIGN_SCOPE&) = delete;
    QHD_DESIGN_SCOPE& operator=(const QHD_DESIGN_SCOPE&) = delete;

    QHD_DESIGN* operator->() const { return QHD_DESIGN::get(); }
    QHD_DESIGN& operator*() const { return QHD_DESIGN::current(); }

private:
    bool m_is_owner;
    const QHD_DESIGN* m_design = nullptr; ///< That it loaded or took up.
};
