#pragma once

#include "platform/tcl/args.h"
#include "platform/timing/sdc_constraints.h"

#include <optional>
#include <unordered_map>

// Collections of the timing commands. A collection is a plain Tcl list of names, but each element that a lookup gave
// remembers its kind: a clock, its port, an output port and the register that drives it often share one name.

/// Names in the design's order, each with its place, so that a plain name costs a lookup.
class TIMING_NAMES {
public:
    explicit TIMING_NAMES(std::vector<std::string> names = {});
    TIMING_NAMES(const TIMING_NAMES&) = delete;
    TIMING_NAMES& operator=(const TIMING_NAMES&) = delete;

    const std::vector<std::string>& get() const { return m_names; }
    /// Where a plain name stands; none for a pattern, or a name that is not there.
    std::optional<size_t> find(std::string_view name) const;
    /// Whether a name, or a pattern in which * and ? are wild, fits one of them.
    bool matches(std::string_view pattern) const;

private:
    std::vector<std::string> m_names;
    std::unordered_map<std::string_view, size_t> m_places; ///< Into m_names.
};

/// The names of that kind in the loaded design. Those of ports and cells are read once for each design, and again only
/// after a cell came, went or changed; those of clocks at each call.
const TIMING_NAMES& timing_names(SDC_OBJECT::KIND kind);
const TIMING_NAMES& timing_port_names(bool outputs);
std::vector<std::string> timing_object_names(SDC_OBJECT::KIND kind);

/// "port", or "clock or port" for several.
std::string timing_kinds_text(std::initializer_list<SDC_OBJECT::KIND> kinds);

/// Answers the call with a collection.
int answer_with_collection(const ATCL_ARGS& args, SDC_OBJECT::KIND kind, const std::vector<std::string>& names);

/// The objects given for an option; none if it was not given. Each must name something of one of the `kinds` in the
/// loaded design, and a list that is given must not be empty: either mistake would silently constrain other paths.
SDC_OBJECTS get_timing_objects(const ATCL_ARGS& args, std::string_view option,
                               std::initializer_list<SDC_OBJECT::KIND> kinds);
