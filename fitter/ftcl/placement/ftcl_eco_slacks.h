#pragma once

#include "platform/core/picoseconds.h"

#include <string>

class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class TDB_NODE;

// Worst slacks at the timer's current corner. "WNS" is the setup slack, whether it is negative or not.

/// The answer for null, for what is not constrained, and while there is no timing netlist.
constexpr PICOSECONDS FTCL_ECO_NO_SLACK = TIME_NO_REQUIREMENT;

/// The name of the corner that these answer for.
std::string ftcl_eco_slack_corner_name();
/// Tells the user which corner the slack queries answer for, once for each corner in a loaded design, since a script
/// may ask thousands of them.
void ftcl_eco_note_slack_corner();

/// Whether there is a timing netlist. Traces it when there is none.
bool ftcl_eco_require_tdb_netlist();

PICOSECONDS ftcl_eco_get_node_wns(const TDB_NODE* node);
PICOSECONDS ftcl_eco_get_iterm_wns(const CDB_ATOM_ITERM* iterm);
PICOSECONDS ftcl_eco_get_oterm_wns(const CDB_ATOM_OTERM* oterm);
PICOSECONDS ftcl_eco_get_iterm_hold_slack(const CDB_ATOM_ITERM* iterm);
PICOSECONDS ftcl_eco_get_oterm_hold_slack(const CDB_ATOM_OTERM* oterm);

/// The worst setup slacks of the failing domains, summed; 0 when none fails.
int ftcl_eco_get_wns_cost();
/// The worst setup slack over all clock domains, however positive; 0 when nothing is timed.
PICOSECONDS ftcl_eco_get_design_wns();

/// Placement scores and report tables mark a missing slack with the largest value, so that it never is the worst.
constexpr PICOSECONDS ftcl_eco_slack_or_unset(PICOSECONDS slack)
{
    return slack == FTCL_ECO_NO_SLACK ? TIME_UNSET : slack;
}
