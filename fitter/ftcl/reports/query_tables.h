#pragma once

#include "fitter/ftcl/reports/failure_texts.h"
#include "fitter/ftcl/reports/report_row.h"

#include <array>
#include <climits>
#include <map>

class CDB_ATOM_NODE;

// The tables with which the ECO queries answer. Making one changes nothing: the command prints it, answers it and
// files it. Slacks are in picoseconds, INT_MAX where there is none.

inline constexpr char FTCL_ECO_NOT_CONNECTED[] = "Not connected";

struct FTCL_ECO_PORT_SIGNAL {
    std::string signal_name = FTCL_ECO_NOT_CONNECTED;
    int setup_slack = INT_MAX;
    int hold_slack = INT_MAX;
};

// By port name, which is the order of the rows.
using FTCL_ECO_PORT_MAP = std::map<std::string, FTCL_ECO_PORT_SIGNAL>;

// A location that was tried and found legal.
struct FTCL_ECO_PLACEMENT_CANDIDATE {
    std::string location;
    // Input setup, input hold, output setup, output hold.
    std::array<int, 4> got_slacks{INT_MAX, INT_MAX, INT_MAX, INT_MAX};
};

struct FTCL_ECO_ILLEGAL_LOCATION {
    std::string location;
    VCM_FIND_LOC_RESULT result;
    FTCL_ECO_CLOCK_FAILURE clock_failure; // read only for a clock legality failure
};

// Rows: source node, port and location; destination node, port and location; "True" or "False" for crossing
// partitions; with timing, the setup and the hold slack.
FTCL_ECO_REPORT_ROW ftcl_eco_report_make_connection_table(std::string title, std::vector<RDB_ROW> rows,
                                                          bool with_timing);

FTCL_ECO_REPORT_ROW ftcl_eco_report_make_input_port_table(const std::string& node_name, const FTCL_ECO_PORT_MAP& ports,
                                                          bool with_timing);
FTCL_ECO_REPORT_ROW ftcl_eco_report_make_output_port_table(const std::string& node_name, const FTCL_ECO_PORT_MAP& ports,
                                                           bool with_timing);

// Rows: location, node name.
FTCL_ECO_REPORT_ROW ftcl_eco_report_make_location_nodes_table(std::string title, std::vector<RDB_ROW> rows);

// Rows: location or port, fan-out, routing record.
FTCL_ECO_REPORT_ROW ftcl_eco_report_make_routing_table(std::string title, std::vector<RDB_ROW> rows);

FTCL_ECO_REPORT_ROW ftcl_eco_report_make_unplaced_node_table(const std::vector<CDB_ATOM_NODE*>& nodes);

FTCL_ECO_REPORT_ROW ftcl_eco_report_make_illegal_location_table(const std::vector<FTCL_ECO_ILLEGAL_LOCATION>& locations,
                                                                const std::string& node_name);
FTCL_ECO_REPORT_ROW
ftcl_eco_report_make_legal_location_table(const std::vector<FTCL_ECO_PLACEMENT_CANDIDATE>& candidates,
                                          const std::string& node_name, bool with_timing);
