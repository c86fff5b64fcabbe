#pragma once

#include "platform/core/enums/partition_state.h"
#include "platform/core/enums/snapshot.h"
#include "platform/netlist/cdb_atom_logical_port.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

class CDB_ATOM_NETLIST;
class CDB_RE_ROUTING;
class HDB_INSTANCE_NAME;

/// The values of the PARTITION assignment.
NAMED_ENUM(PARTITION_KIND, uint8_t, DEFAULT, DEBUG, IMPORTED, RECONFIGURABLE);

/// One version of a partition's contents.
struct QDB_STATE {
    QDB_STATE();
    ~QDB_STATE();

    /// The read-only flag is the netlist's own. A state without a netlist has none.
    bool is_read_only() const;
    void set_read_only(bool read_only);

    /// The stage that the contents have reached.
    SNAPSHOT snapshot = SNAPSHOT::SYNTHESIZED;
    std::unique_ptr<CDB_ATOM_NETLIST> netlist;
    /// The partition's share of the chip routing as of the last split; null before. The chip routing is the one that
    /// engines edit and snapshots store.
    std::unique_ptr<CDB_RE_ROUTING> routing;
    /// Routing elements that hang on the partition's nets only as loads. Snapshots keep them.
    std::set<GID> dangling_wires;
    /// Of a reduced copy: the pins that its inputs have in the full netlist, which it no longer shows enough of to
    /// tell.
    std::map<CDB_ATOM_LOGICAL_PORT, GID> port_map;
};

/// A part of the design with a netlist of its own, which can be preserved or replaced as a whole.
class QHD_PARTITION {
public:
    using STATE_ENUM = PARTITION_STATE;
    /// Stands for the active state, or DEFAULT while none is active.
    static constexpr std::optional<STATE_ENUM> s_unspecified{};
    static constexpr std::string_view TOP_NAME = "root_partition";

    QHD_PARTITION(HDB_INSTANCE_NAME* instance, QHD_PARTITION* parent, PARTITION_KIND kind);

    /// The path of its instance; TOP_NAME for the top.
    std::string get_name() const;
    /// The very object that its box carries.
    HDB_INSTANCE_NAME* get_instance_name() const { return m_instance; }
    QHD_PARTITION* get_parent() const { return m_parent; }
    bool is_top() const { return !m_parent; }
    PARTITION_KIND get_kind() const { return m_kind; }
    bool is_debug() const { return m_kind == PARTITION_KIND::DEBUG; }
    bool is_imported() const { return m_kind == PARTITION_KIND::IMPORTED; }
    bool is_reconfigurable() const { return m_kind == PARTITION_KIND::RECONFIGURABLE; }

    std::optional<STATE_ENUM> get_active_state() const { return m_active_state; }
    /// Changes what the getters below answer, and nothing else: boxes and the chip entry keep their links.
    void set_active_state(std::optional<STATE_ENUM> state) { m_active_state = state; }
    /// Every partition has a DEFAULT state.
    bool has_state(STATE_ENUM state) const { return m_states[enum_number(state)] != nullptr; }
    QDB_STATE& get_state(std::optional<STATE_ENUM> state = s_unspecified) const;
    QDB_STATE& create_state(STATE_ENUM state);
    void remove_state(STATE_ENUM state);

    // Of the active state
    bool has_netlist() const { return get_netlist() != nullptr; }
    CDB_ATOM_NETLIST* get_netlist() const { return get_state().netlist.get(); }
    bool has_routing() const { return get_routing() != nullptr; }
    CDB_RE_ROUTING* get_routing() const { return get_state().routing.get(); }
    /// Whether it has a netlist that this fit may change.
    bool is_modifiable() const { return has_netlist() && !get_state().is_read_only(); }
    /// Whether it comes finished from an earlier fit.
    bool is_preserved() const { return get_state().is_read_only() && get_state().snapshot == SNAPSHOT::FINAL; }

private:
    HDB_INSTANCE_NAME* m_instance;
    QHD_PARTITION* m_parent;
    PARTITION_KIND m_kind;
    std::optional<STATE_ENUM> m_active_state;
    std::array<std::unique_ptr<QDB_STATE>, 2> m_states;
};

QHD_PARTITION& qhd_get_lowest_common_ancestor_partition(QHD_PARTITION& a, QHD_PARTITION& b);
