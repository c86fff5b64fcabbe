#pragma once

#include "fitter/ftcl/reports/report_row.h"

// Query tables on the console: one info message for each line, cells right-aligned. Callers skip the printers while
// atcl_is_ipc_sh_mode().

// The cells, each right-aligned in its width and never cut, two blanks apart. No widths means no padding.
std::string ftcl_eco_report_format_line(const RDB_ROW& vec, std::vector<int> widths = {});

// The elements of a -return_result list: the header and then the rows, each as one unpadded line.
std::vector<std::string> ftcl_eco_report_table_to_tcl_list(const FTCL_ECO_REPORT_ROW& table);

void ftcl_eco_report_print_connection_table(const FTCL_ECO_REPORT_ROW& table);
void ftcl_eco_report_print_port_tables(const FTCL_ECO_REPORT_ROW& inputs, const FTCL_ECO_REPORT_ROW& outputs);
void ftcl_eco_report_print_legal_location_table(const FTCL_ECO_REPORT_ROW& table);
void ftcl_eco_report_print_illegal_location_table(const FTCL_ECO_REPORT_ROW& table);
void ftcl_eco_report_print_unplaced_node_table(const FTCL_ECO_REPORT_ROW& table);
