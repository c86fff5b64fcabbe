#pragma once

// Names of the folders and tables that several modules agree on.

inline constexpr char RDB_ECO_CHANGE_FOLDER_NAME[] = "ECO Changes";
// The column of a change row that says whether the change stands, and what it says of a change that an undo took back.
inline constexpr char RDB_ECO_ITERATION_COLUMN[] = "Iteration";
inline constexpr char RDB_ECO_REVERTED[] = "Reverted";

// What the ECO commands show at once, for a front end to display.
inline constexpr char RDB_ECO_GUI_CHANGE_FOLDER_NAME[] = "ECO Session Changes";
inline constexpr char RDB_ECO_GUI_NODE_PORTS_FOLDER_NAME[] = "ECO Node Ports";
inline constexpr char RDB_ECO_GUI_CONNECTION_REPORT_FOLDER_NAME[] = "ECO Connections";
inline constexpr char RDB_ECO_GUI_ROUTING_REPORT_FOLDER_NAME[] = "ECO Routing";
inline constexpr char RDB_ECO_GUI_LEGAL_LOCATION_FOLDER_NAME[] = "ECO Legal Locations";
inline constexpr char RDB_ECO_GUI_NODES_AT_LOCATION_REPORT_FOLDER_NAME[] = "ECO Nodes at Location";
inline constexpr char RDB_ECO_GUI_TIMING_REPORT_FOLDER_NAME[] = "ECO Timing";

inline constexpr char RDB_ECO_NODE_CHANGES[] = "Node Changes";
inline constexpr char RDB_ECO_CONNECTION_CHANGES[] = "Connection Changes";
inline constexpr char RDB_ECO_LUTMAKS_CHANGES[] = "LUT-mask Changes";
inline constexpr char RDB_ECO_IO_SETTING_CHANGES[] = "I/O Setting Changes";
inline constexpr char RDB_ECO_PLACEMENT_CHANGES[] = "Placement Changes";
inline constexpr char RDB_ECO_UNPLACED_NODES[] = "Unplaced Nodes";

inline constexpr char RDB_TESSEL_REGISTER_RESTRICTIONS_TABLE[] = "Tessel-Register Restrictions";
