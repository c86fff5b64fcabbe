#pragma once

#include "platform/core/enums/connect_state.h"
#include "platform/core/enums/global_type.h"
#include "platform/core/enums/traverse.h"
#include "platform/netlist/cdb_atom_logical_port.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CDB_ATOM_NODE;
class HDB_INSTANCE_NAME;
struct CDB_INPUT_DEFINITION;

/// What an input really sees, through every partition boundary.
struct CDB_SIGNAL {
    CDB_ATOM_OTERM* source = nullptr; ///< Null for a constant.
    bool inverted = false;            ///< The inversions on the way, summed. False for a constant.
    bool constant = false;            ///< The level without a source: the tie, or what the port floats to.

    bool operator==(const CDB_SIGNAL&) const = default;
};

/// An input of an atom: unconnected, tied to a constant, or driven. A tied input has no source and is not inverted.
///
/// Setters are journaled and observed. They check no rule: whether an edit is allowed is the caller's matter.
class CDB_ATOM_ITERM {
public:
    CDB_ATOM_NODE* get_my_node() const { return m_node; }
    INPUT_PORT get_port_type() const { return m_port; }
    int get_literal_index() const { return m_index; }
    /// Its position in `CDB_ATOM_NODE::iterms`, for side tables.
    int get_slot() const { return m_slot; }
    bool is_used_as(INPUT_PORT port) const { return m_port == port; }
    /// Null when its kind of atom has no such port.
    const CDB_INPUT_DEFINITION* get_definition() const;
    /// "DATAA", "CLK"; for a box, the name of the boundary port.
    std::string_view get_wysiwyg_port_name() const;

    /// LOCAL gives the driver in this netlist, which may be a box or a boundary port. FLATTEN looks through both, and
    /// finds none where nothing is linked behind one.
    CDB_ATOM_OTERM* get_source(CDB_TRAVERSE traverse = CDB_TRAVERSE::FLATTEN) const;
    CDB_SIGNAL get_signal() const;
    /// Driven or tied, within this netlist.
    bool is_connected() const { return m_source || m_tie; }
    bool is_vcc() const { return m_tie == true; }
    bool is_gnd() const { return m_tie == false; }
    bool is_vcc_or_gnd() const { return m_tie.has_value(); }
    bool is_inverted() const { return m_inverted; }
    GLOBAL_TYPE get_global() const { return m_global; }
    bool is_global() const { return m_global == GLOBAL_TYPE::GLOBAL_CLOCK; }
    /// The next input on the same local source.
    CDB_ATOM_ITERM* get_next_fanout() const { return m_next_fanout; }

    /// Leaves the old source or tie and joins the end of the fanout of `source`, which is in the same netlist.
    /// Inversion and global mark stay.
    void connect_to(CDB_ATOM_OTERM* source);
    /// Leaves it unconnected or tied, neither inverted nor global. Takes constant time.
    void disconnect_from_source(CONNECT_STATE state = CONNECT_STATE::UNCONNECTED);
    void set_vcc() { disconnect_from_source(CONNECT_STATE::VCC); }
    void set_gnd() { disconnect_from_source(CONNECT_STATE::GND); }
    /// Inverting a tied input ties it to the other level.
    void set_invert(bool inverted);
    void clear_invert() { set_invert(false); }
    void set_global(GLOBAL_TYPE global);
    /// Takes the source or tie, the inversion and the global mark of `other`.
    void copy_connection_from(const CDB_ATOM_ITERM& other);

private:
    friend class CDB_ATOM_NODE;
    friend class CDB_ATOM_OTERM;
    CDB_ATOM_ITERM() = default;

    struct LINK;
    LINK get_link() const;
    void set_link(const LINK& link);
    void leave_fanout();
    void join_fanout(CDB_ATOM_OTERM* source, CDB_ATOM_ITERM* after);

    CDB_ATOM_NODE* m_node = nullptr;
    CDB_ATOM_OTERM* m_source = nullptr;
    CDB_ATOM_ITERM* m_previous_fanout = nullptr;
    CDB_ATOM_ITERM* m_next_fanout = nullptr;
    GLOBAL_TYPE m_global = GLOBAL_TYPE::NOT_GLOBAL;
    INPUT_PORT m_port{};
    uint16_t m_index = 0;
    uint16_t m_slot = 0;
    std::optional<bool> m_tie;
    bool m_inverted = false;
};

/// An output of an atom, and with its fanout a net.
class CDB_ATOM_OTERM {
public:
    CDB_ATOM_NODE* get_my_node() const { return m_node; }
    OUTPUT_PORT get_port_type() const { return m_port; }
    int get_literal_index() const { return m_index; }
    /// Its position in `CDB_ATOM_NODE::oterms`, for side tables.
    int get_slot() const { return m_slot; }
    std::string_view get_wysiwyg_port_name() const;

    /// Never null. The only output of an atom shares the atom's name.
    HDB_INSTANCE_NAME* get_instance_name() const { return m_name; }
    std::string get_string_hpath() const;
    void set_instance_name(HDB_INSTANCE_NAME* name);

    /// A copy in fanout order, so the net may be edited while it is walked. FLATTEN gives the inputs behind boxes and
    /// boundary ports in their place.
    std::vector<CDB_ATOM_ITERM*> fanout(CDB_TRAVERSE traverse = CDB_TRAVERSE::FLATTEN) const;
    CDB_ATOM_ITERM* get_first_fanout(CDB_TRAVERSE traverse = CDB_TRAVERSE::FLATTEN) const;
    CDB_ATOM_ITERM* get_only_fanout_or_die(CDB_TRAVERSE traverse = CDB_TRAVERSE::FLATTEN) const;
    bool has_fanout(CDB_TRAVERSE traverse = CDB_TRAVERSE::FLATTEN) const { return get_first_fanout(traverse); }
    /// Stops counting as soon as it knows.
    bool has_fanout_greater_than(size_t count, CDB_TRAVERSE traverse = CDB_TRAVERSE::FLATTEN) const;
    size_t get_number_of_local_fanouts() const { return m_fanout_count; }

    void insert_fanout(CDB_ATOM_ITERM* iterm) { iterm->connect_to(this); }

private:
    friend class CDB_ATOM_ITERM;
    friend class CDB_ATOM_NODE;
    CDB_ATOM_OTERM() = default;

    CDB_ATOM_NODE* m_node = nullptr;
    HDB_INSTANCE_NAME* m_name = nullptr;
    CDB_ATOM_ITERM* m_first_fanout = nullptr;
    CDB_ATOM_ITERM* m_last_fanout = nullptr;
    uint32_t m_fanout_count = 0;
    OUTPUT_PORT m_port{};
    uint16_t m_index = 0;
    uint16_t m_slot = 0;
};

/// The other side of a partition boundary: for the output of a box or boundary port, the input that feeds it, and
/// the reverse. Null when there is no boundary here or nothing is linked behind it.
CDB_ATOM_ITERM* cdb_hier_get_equivalent_iterm(const CDB_ATOM_OTERM* oterm);
CDB_ATOM_OTERM* cdb_hier_get_equivalent_oterm(const CDB_ATOM_ITERM* iterm);
