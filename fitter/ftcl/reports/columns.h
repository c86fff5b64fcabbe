#pragma once

#include "platform/reports/rdb_table.h"

// The column headers of the query tables. The table makers and the choice of a folder both go by them.

struct FTCL_ECO_COLUMNS {
    RDB_ROW plain;
    RDB_ROW timed; // empty for a table that never shows slacks

    const RDB_ROW& get(bool with_timing) const { return with_timing ? timed : plain; }
    bool matches(const RDB_ROW& columns) const { return !columns.empty() && (columns == plain || columns == timed); }
};

inline const FTCL_ECO_COLUMNS FTCL_ECO_PORT_COLUMNS{
    {"Port", "Signal Name"},
    {"Port", "Setup Slack", "Hold Slack", "Signal Name"},
};

inline const FTCL_ECO_COLUMNS FTCL_ECO_CONNECTION_COLUMNS{
    {"Source Node", "Source Port", "Source Location", "Dest Node", "Dest Port", "Dest Location", "Cross-partition"},
    {"Source Node", "Source Port", "Source Location", "Dest Node", "Dest Port", "Dest Location", "Cross-partition",
     "Setup Slack", "Hold Slack"},
};

inline const FTCL_ECO_COLUMNS FTCL_ECO_LEGAL_LOCATION_COLUMNS{
    {"Node Name", "Legal Location"},
    {"Node Name", "Legal Location", "Input Setup", "Input Hold", "Output Setup", "Output Hold"},
};

inline const FTCL_ECO_COLUMNS FTCL_ECO_ILLEGAL_LOCATION_COLUMNS{{"Illegal Location", "Reason"}};
inline const FTCL_ECO_COLUMNS FTCL_ECO_ROUTING_COLUMNS{{"Location or Port", "Fan-out", "RID"}};
inline const FTCL_ECO_COLUMNS FTCL_ECO_LOCATION_NODES_COLUMNS{{"Location", "Node Name"}};
