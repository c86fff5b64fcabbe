#pragma once

#include "platform/tcl/args.h"
#include "platform/timing/sdc_constraints.h"

// Collections of the timing commands. A collection is a plain Tcl list of names, but each element that a lookup gave
// remembers its kind: a clock, its port, an output port and the register that drives it often share one name.

/// The names of that kind in the loaded design.
std::vector<std::string> timing_object_names(SDC_OBJECT::KIND kind);
std::vector<std::string> timing_port_names(bool outputs);

/// "port", or "clock or port" for several.
std::string timing_kinds_text(std::initializer_list<SDC_OBJECT::KIND> kinds);

/// Answers the call with a collection.
int answer_with_collection(const ATCL_ARGS& args, SDC_OBJECT::KIND kind, const std::vector<std::string>& names);

/// The objects given for an option; none if it was not given. Each must name something of one of the `kinds` in the
/// loaded design, and a list that is given must not be empty: either mistake would silently constrain other paths.
SDC_OBJECTS get_timing_objects(const ATCL_ARGS& args, std::string_view option,
                               std::initializer_list<SDC_OBJECT::KIND> kinds);
