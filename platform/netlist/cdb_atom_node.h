#pragma once

#include "platform/core/enums/atom_bit.h"
#include "platform/core/enums/atom_mode.h"
#include "platform/core/enums/atom_parameter.h"
#include "platform/core/enums/atom_type.h"
#include "platform/netlist/cdb_atom_terminals.h"

#include <forward_list>
#include <memory>
#include <span>
#include <utility>

class CDB_ATOM_BLACKBOX;
class CDB_ATOM_NETLIST;

/// Where the placer would like an atom before it has a site. Negative until the placer has run.
struct CDB_EPLACE_LOCATION {
    float x = -1;
    float y = -1;
};

/// A cell of the design. Its netlist owns it and keeps it allocated after removal, so pointers to an atom and to its
/// terminals survive any edit and any undo. Setters are journaled and observed.
class CDB_ATOM_NODE {
public:
    using PARAMETER = std::pair<ATOM_PARAMETER, int64_t>;
    using METADATA = std::pair<std::string, std::string>;

    ~CDB_ATOM_NODE();

    /// Ids come from one rising counter, which only loading or copying a design sets.
    static ATOM_ID get_next_id();
    static void reset_next_id(ATOM_ID next_id);

    ATOM_ID get_id() const { return m_id; }
    CDB_ATOM_NETLIST* get_parent_netlist() const { return m_netlist; }
    /// False once it has been removed from its netlist.
    bool is_live() const { return m_live; }
    bool is_modifiable() const;

    /// Never null. A port of the device shares its name with the cell that drives the net of that name.
    HDB_INSTANCE_NAME* get_instance_name() const { return m_name; }
    std::string get_string_hpath() const;
    void set_instance_name(HDB_INSTANCE_NAME* name);

    // Kind

    ATOM_TYPE get_type() const { return m_type; }
    bool is(ATOM_TYPE type) const { return m_type == type; }
    bool is_lcell() const { return is(ATOM_TYPE::LCELL_COMB); }
    bool is_logic_module() const { return is(ATOM_TYPE::LOGIC_MODULE); }
    bool is_ff() const { return is(ATOM_TYPE::FF); }
    bool is_lutram() const { return is(ATOM_TYPE::LUTRAM); }
    bool is_ram() const { return is(ATOM_TYPE::RAM); }
    bool is_mac() const { return is(ATOM_TYPE::MAC); }
    bool is_io_pad() const { return is(ATOM_TYPE::IO_PAD); }
    bool is_io_ibuf() const { return is(ATOM_TYPE::IO_IBUF); }
    bool is_io_obuf() const { return is(ATOM_TYPE::IO_OBUF); }
    bool is_box() const { return is(ATOM_TYPE::BLACK_BOX); }
    /// A port of the device or of a partition. Each has an input D and an output PORT_OUT, whatever its direction.
    bool is_port() const { return is(ATOM_TYPE::PIN) || is(ATOM_TYPE::BOUNDARY_PORT); }
    bool is_output_port() const { return is_port() && test_bit(ATOM_BIT::OUTPUT_PORT); }
    /// What a flattened walk looks through.
    bool is_hierarchy_boundary() const { return is_box() || is(ATOM_TYPE::BOUNDARY_PORT); }
    /// Everything but ports and boxes stands on a site in a placed design.
    bool needs_site() const { return !is_port() && !is_box(); }
    /// Null unless it is a box.
    CDB_ATOM_BLACKBOX* as_box() const { return m_box.get(); }

    /// The parameter PHYS_IMPL of a register; NONE for other atoms.
    ATOM_MODE get_mode() const;
    void set_mode(ATOM_MODE mode) { set_parameter(ATOM_PARAMETER::PHYS_IMPL, static_cast<int64_t>(mode)); }
    /// A fabric register that routes run through: one that sits on a routing element or waits for one. A fabric
    /// register on one of a LAB's own positions ends a route like any other cell.
    bool is_route_register() const;

    // Terminals, in order of creation. A terminal stays once it exists, unless an input is deleted; an unused one is
    // merely unconnected. Creating or deleting a terminal invalidates the spans.

    std::span<CDB_ATOM_ITERM* const> iterms() const { return m_iterms; }
    std::span<CDB_ATOM_OTERM* const> oterms() const { return m_oterms; }
    CDB_ATOM_ITERM* get_input_term_by_type(INPUT_PORT port, int index = 0) const;
    CDB_ATOM_OTERM* get_output_term_by_type(OUTPUT_PORT port, int index = 0) const;
    /// Null unless there is exactly one.
    CDB_ATOM_OTERM* get_single_oterm() const { return m_oterms.size() == 1 ? m_oterms.front() : nullptr; }
    /// The flattened driver of that input; null when the input is missing or not driven.
    CDB_ATOM_OTERM* get_source_of(INPUT_PORT port, int index = 0) const;
    /// These find the terminal or create it. A new output is given `name`, or else the atom's name if it is the first
    /// output, or else a name made from the atom's and the port's.
    CDB_ATOM_ITERM* create_input_term(INPUT_PORT port, int index = 0);
    CDB_ATOM_OTERM* create_output_term(OUTPUT_PORT port, int index = 0, HDB_INSTANCE_NAME* name = nullptr);
    int get_ordered_input_count() const { return static_cast<int>(m_iterms.size()); }
    /// With null, deletes the input at `index`, which must be unconnected: it leaves `iterms` and the lookups, and the
    /// later inputs move up one slot. It stays allocated with the atom, so that pointers to it stay valid and undo
    /// puts the same terminal back. Otherwise puts `iterm`, a deleted input of this atom, back at `index`.
    void set_ordered_input_term(int index, CDB_ATOM_ITERM* iterm);

    bool has_fanin(CDB_TRAVERSE traverse = CDB_TRAVERSE::FLATTEN) const;
    bool has_fanout(CDB_TRAVERSE traverse = CDB_TRAVERSE::FLATTEN) const;
    size_t get_number_of_fanout(CDB_TRAVERSE traverse = CDB_TRAVERSE::FLATTEN) const;

    // Configuration

    /// The value that was set, or else the default of the atom's kind.
    int64_t get_parameter(ATOM_PARAMETER parameter) const;
    bool has_parameter(ATOM_PARAMETER parameter) const;
    void set_parameter(ATOM_PARAMETER parameter, int64_t value);
    void clear_parameter(ATOM_PARAMETER parameter);
    /// Those that were set, in ascending order.
    std::span<const PARAMETER> parameters() const { return m_parameters; }

    /// Bit j is the output when input k (DATAA is 0) is 1 exactly where bit k of j is 0. Repeated over unused inputs.
    uint64_t get_lutmask() const { return static_cast<uint64_t>(get_parameter(ATOM_PARAMETER::LUT_MASK)); }
    void set_lutmask(uint64_t mask) { set_parameter(ATOM_PARAMETER::LUT_MASK, static_cast<int64_t>(mask)); }

    bool is_timing_dont_touch() const { return get_parameter(ATOM_PARAMETER::TIMING_DONT_TOUCH) != 0; }

    bool test_bit(ATOM_BIT bit) const { return (m_bits >> static_cast<int>(bit) & 1) != 0; }
    /// Whether its kind may carry the bit. A logic cell in a carry chain is bound to its neighbours, so it cannot stand
    /// for a port.
    bool bit_is_legal(ATOM_BIT bit) const;
    void set_bit(ATOM_BIT bit, bool value = true);
    uint64_t get_bits() const { return m_bits; }

    /// Texts by key: marks, memory contents, file names. The empty text means unset.
    std::string_view get_metadata(std::string_view key) const;
    void set_metadata(std::string_view key, std::string value);
    /// In ascending order of key.
    std::span<const METADATA> metadata() const { return m_metadata; }

    // Placement. The atom is the one place where its location is stored; PLACE_DB follows it.

    GID get_location_index() const { return m_location; }
    bool is_placed() const { return m_location != GID::NONE; }
    void set_location_index(GID location);
    CDB_EPLACE_LOCATION get_eplace_location() const { return m_eplace; }
    void set_eplace_location(CDB_EPLACE_LOCATION location) { m_eplace = location; }

private:
    friend class CDB_ATOM_BLACKBOX;
    friend class CDB_ATOM_ITERM;
    friend class CDB_ATOM_NETLIST;
    friend class CDB_ATOM_OTERM;
    struct TERMINAL_INDEX;

    CDB_ATOM_NODE(CDB_ATOM_NETLIST* netlist, ATOM_ID id, ATOM_TYPE type, HDB_INSTANCE_NAME* name);

    /// Whether the change that is being made must leave an undo action.
    bool is_journaled() const;
    void notify_changed();
    void store_name(HDB_INSTANCE_NAME* name);
    void store_parameter(ATOM_PARAMETER parameter, std::optional<int64_t> value);
    void index_terminals();
    void reindex_inputs();
    void drop_last_terminal(bool is_output);
    void copy_contents_from(const CDB_ATOM_NODE& other);

    CDB_ATOM_NETLIST* m_netlist;
    HDB_INSTANCE_NAME* m_name;
    ATOM_ID m_id;
    ATOM_TYPE m_type;
    GID m_location = GID::NONE;
    bool m_live = false;
    uint64_t m_bits = 0;
    CDB_EPLACE_LOCATION m_eplace;
    std::vector<CDB_ATOM_ITERM*> m_iterms;
    std::vector<CDB_ATOM_OTERM*> m_oterms;
    std::forward_list<CDB_ATOM_ITERM> m_iterm_storage;
    std::forward_list<CDB_ATOM_OTERM> m_oterm_storage;
    std::unique_ptr<TERMINAL_INDEX> m_terminal_index; ///< Only for atoms with many terminals.
    std::vector<PARAMETER> m_parameters;
    std::vector<METADATA> m_metadata;
    std::unique_ptr<CDB_ATOM_BLACKBOX> m_box;
};
