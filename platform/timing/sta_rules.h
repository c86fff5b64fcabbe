#pragma once

#include "platform/timing/sdc_constraints.h"
#include "platform/timing/sta_slack_calculator.h"
#include "platform/timing/sta_times.h"

#include <unordered_map>

/// What the clock edges of a head and a tail allow. None where the path is false or unconstrained.
struct STA_RELATION {
    std::optional<PICOSECONDS> longest;  ///< The setup relationship, less the uncertainty.
    std::optional<PICOSECONDS> shortest; ///< The hold relationship or minimum delay, plus the uncertainty.
    PICOSECONDS edge_to_edge = 0;        ///< The setup relationship alone.
};

/// Finds the records that name an atom, at a cost that does not grow with the number of plain names.
class SDC_NAME_INDEX {
public:
    void add(const SDC_OBJECT& object, int record);
    bool empty() const { return m_plain.empty() && m_wild.empty(); }
    /// In ascending order.
    std::vector<int> find(const CDB_ATOM_NODE& atom) const;

private:
    struct ENTRY {
        SDC_OBJECT object;
        int record;
    };

    std::unordered_multimap<std::string, ENTRY> m_plain;
    std::vector<ENTRY> m_wild;
};

/// The constraints in the form that the analysis asks them.
class STA_RULES {
public:
    /// `clock_ports` become clocks if the constraints have none. With a `selection`, only the paths that each of its
    /// records names are timed.
    STA_RULES(const SDC_CONSTRAINTS& constraints, const std::vector<std::string>& clock_ports,
              const std::vector<SDC_EXCEPTION>& selection);

    const std::vector<STA_CLOCK>& get_clocks() const { return m_clocks; }

    /// Adds the clocks that start at the atom's outputs.
    void add_clock_sources(const CDB_ATOM_NODE& atom, STA_TIMES_MERGER& clocks) const;
    PICOSECONDS get_pin_latency(const CDB_ATOM_NODE& atom) const;
    /// Adds the heads of an input port, or the tails of an output port.
    void add_port_times(const CDB_ATOM_NODE& port, STA_TIMES_MERGER& times);
    /// Whether an output delay names the port, which makes it an endpoint whatever reaches it.
    bool has_output_delay(const CDB_ATOM_NODE& port) const { return !m_output_delays.find(port).empty(); }

    // Sets of exceptions, for STA_TAG::marks

    uint32_t get_start_marks(const CDB_ATOM_NODE& atom) { return intern(m_starts.find(atom)); }
    uint32_t get_end_marks(const CDB_ATOM_NODE& atom) { return intern(m_ends.find(atom)); }
    uint32_t get_through_marks(const CDB_ATOM_NODE& atom) { return intern(m_throughs.find(atom)); }
    bool has_throughs() const { return !m_throughs.empty(); }
    uint32_t unite(uint32_t marks, uint32_t more);

    STA_RELATION relate(STA_TAG head, STA_TAG tail) const;

private:
    /// By clock id. Empty for a list that stands for anything.
    using CLOCK_SET = std::vector<bool>;

    struct UNCERTAINTY {
        CLOCK_SET from;
        CLOCK_SET to;
        SDC_UNCERTAINTY values;
    };
    struct EXCEPTION {
        CLOCK_SET from;
        CLOCK_SET to;
        SDC_EXCEPTION values;
        bool is_selection;
    };

    void add_clock(const SDC_CLOCK& clock);
    void add_latencies();
    void add_exception(const SDC_EXCEPTION& exception, bool is_selection);
    /// The clocks among `objects`; the others go into `index`.
    CLOCK_SET sort_out(const SDC_OBJECTS& objects, SDC_NAME_INDEX* index, int record) const;
    uint32_t intern(const std::vector<int>& marks);
    bool applies(size_t exception, STA_TAG head, STA_TAG tail) const;
    STA_RELATION relate_edges(STA_TAG head, STA_TAG tail) const;
    void apply_exceptions(STA_TAG head, STA_TAG tail, STA_RELATION& relation) const;
    void apply_uncertainty(STA_TAG head, STA_TAG tail, STA_RELATION& relation) const;

    SDC_CONSTRAINTS m_constraints;
    std::vector<STA_CLOCK> m_clocks;
    std::vector<UNCERTAINTY> m_uncertainties;
    std::vector<EXCEPTION> m_exceptions;
    SDC_NAME_INDEX m_clock_sources;
    SDC_NAME_INDEX m_latencies;
    SDC_NAME_INDEX m_input_delays;
    SDC_NAME_INDEX m_output_delays;
    SDC_NAME_INDEX m_starts;
    SDC_NAME_INDEX m_ends;
    SDC_NAME_INDEX m_throughs;
    std::vector<std::vector<int>> m_mark_sets{{}};
    std::map<std::vector<int>, uint32_t> m_mark_set_ids;
};
