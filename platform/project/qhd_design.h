#pragma once

#include "platform/project/qhd_partition.h"

#include <map>
#include <string_view>
#include <vector>

class CDB_ATOM_NODE;
class CDB_CHIP_DB_ENTRY;
class DEV_DEVICE;

/// The loaded design. It owns the names, the partitions and the chip entry, so at most one exists at a time.
class QHD_DESIGN {
public:
    using MODELS = std::map<std::string, std::string, std::less<>>;

    /// Null while none is loaded.
    static QHD_DESIGN* get();
    /// For callers that cannot go on without one.
    static QHD_DESIGN& current();

    /// A design with a top partition that has no netlist yet, and no device.
    explicit QHD_DESIGN(std::unique_ptr<HDB_INSTANCE_NAME> names);
    ~QHD_DESIGN();

    QHD_PARTITION& add_partition(HDB_INSTANCE_NAME* instance, QHD_PARTITION& parent, PARTITION_KIND kind);
    /// Leaves an empty top partition, the names and the chip entry, which must have let go of the top netlist.
    void clear_contents();
    /// Makes the chip entry over the top netlist.
    void attach_device(const DEV_DEVICE& device);

    HDB_INSTANCE_NAME* get_name_root() const { return m_names.get(); }
    CDB_CHIP_DB_ENTRY& get_chip() const { return *m_chip; }
    CDB_ATOM_NETLIST* get_top_netlist() const { return get_top_partition().get_netlist(); }

    /// The top first, and every parent before its children.
    std::vector<QHD_PARTITION*> partitions() const;
    QHD_PARTITION& get_top_partition() const { return *m_partitions.front(); }
    /// Null when there is none.
    QHD_PARTITION* find_partition(std::string_view name) const;
    QHD_PARTITION* find_partition(const HDB_INSTANCE_NAME* instance) const;
    QHD_PARTITION& get_partition_of(const CDB_ATOM_NETLIST* netlist) const;
    QHD_PARTITION& get_partition_of(const CDB_ATOM_NODE* atom) const;
    /// Whether some partition comes finished from an earlier fit.
    bool is_partial_recompile() const;

    /// The snapshot that is being produced, and that a commit writes. At first it is the one that was loaded.
    SNAPSHOT get_current_snapshot() const { return m_current_snapshot; }
    void set_current_snapshot(SNAPSHOT snapshot) { m_current_snapshot = snapshot; }
    /// The snapshot that it was loaded from or last committed as.
    SNAPSHOT get_base_snapshot() const { return m_base_snapshot; }
    void set_base_snapshot(SNAPSHOT snapshot) { m_base_snapshot = snapshot; }

    /// Models are named byte strings that the tools keep with the design. A commit stores them all.
    const std::string* find_model(std::string_view name) const;
    void set_model(std::string_view name, std::string bytes) { m_models[std::string(name)] = std::move(bytes); }
    /// For a model that an edit changes, such as the digest of the file that a memory was read from: undo puts back
    /// what it was.
    void edit_model(std::string_view name, std::string bytes);
    void remove_model(std::string_view name) { m_models.erase(std::string(name)); }
    const MODELS& get_models() const { return m_models; }

    /// Whether a fit made it from the source or an earlier stage, rather than commands that changed a stored final
    /// design: its store as the final snapshot then records it as the design that its fit stored.
    bool is_fit_result() const { return m_is_fit_result; }
    void set_fit_result() { m_is_fit_result = true; }

private:
    std::unique_ptr<HDB_INSTANCE_NAME> m_names;
    std::vector<std::unique_ptr<QHD_PARTITION>> m_partitions;
    std::unique_ptr<CDB_CHIP_DB_ENTRY> m_chip;
    SNAPSHOT m_current_snapshot = SNAPSHOT::SYNTHESIZED;
    SNAPSHOT m_base_snapshot = SNAPSHOT::SYNTHESIZED;
    MODELS m_models;
    bool m_is_fit_result = false;
};
