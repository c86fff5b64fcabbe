#pragma once

#include "platform/tcl/args.h"
#include "platform/tcl/interpreter.h"

// The command tables of ecoshell's three packages, and the handlers that they name.

std::vector<ATCL_CMD> ftcl_eco_advanced_commands();
std::vector<ATCL_CMD> ftcl_eco_commands();
std::vector<ATCL_CMD> ftcl_fitter_utilities_commands();

#define FTCL_COMMAND(name) [[gnu::weak, gnu::visibility("hidden")]] int name(ATCL_ARGS& args)

// ::vormlin::eco_advanced
FTCL_COMMAND(ftcl_eco_command);

// ::vormlin::eco
FTCL_COMMAND(eco_load_design);
FTCL_COMMAND(eco_commit_design);
FTCL_COMMAND(make_connection);
FTCL_COMMAND(remove_connection);
FTCL_COMMAND(modify_lutmask);
FTCL_COMMAND(adjust_pll_refclk);
FTCL_COMMAND(eco_modify_pll_division);
FTCL_COMMAND(eco_modify_pll_phase);
FTCL_COMMAND(eco_modify_pll_bandwidth);
FTCL_COMMAND(modify_io_slew_rate);
FTCL_COMMAND(modify_io_current_strength);
FTCL_COMMAND(modify_io_delay_chain);
FTCL_COMMAND(create_new_node);
FTCL_COMMAND(create_wirelut);
FTCL_COMMAND(place_ff);
FTCL_COMMAND(place_node);
FTCL_COMMAND(report_legal_locations);
FTCL_COMMAND(get_node_location);
FTCL_COMMAND(update_mif_files);
FTCL_COMMAND(physical_synthesis);
FTCL_COMMAND(print_tappable_registers);
FTCL_COMMAND(print_tappable_iterms);
FTCL_COMMAND(report_ports);
FTCL_COMMAND(remove_node);
FTCL_COMMAND(unplace_node);
FTCL_COMMAND(report_unplaced_nodes);
FTCL_COMMAND(report_connections);
FTCL_COMMAND(report_routing);
FTCL_COMMAND(report_routing_step);
FTCL_COMMAND(restore_eco_checkpoint);
FTCL_COMMAND(get_eco_checkpoint);
FTCL_COMMAND(fitter_timing_summary);
FTCL_COMMAND(fitter_report_timing);
FTCL_COMMAND(report_nodes_at_location);
FTCL_COMMAND(get_lutmask_equation);

// ::vormlin::fitter_utilities
FTCL_COMMAND(fit_get_netlist_cookie);
FTCL_COMMAND(fit_dump_atom_netlist);
FTCL_COMMAND(fit_rpt_summary);
FTCL_COMMAND(fit_debug);
FTCL_COMMAND(fit_rpt_gid);
FTCL_COMMAND(fit_find_gid);
FTCL_COMMAND(fit_find_node_loc);
FTCL_COMMAND(fit_rpt_block);
FTCL_COMMAND(fit_rpt_blocks);
FTCL_COMMAND(fit_rpt_route_nodes);
FTCL_COMMAND(fit_rpt_block_icd_ports);
FTCL_COMMAND(fit_rpt_opt_dly);
FTCL_COMMAND(fit_rpt_opt_dly_path);
FTCL_COMMAND(fit_rpt_connectivity);
FTCL_COMMAND(fit_rpt_dem_dly);
FTCL_COMMAND(fit_rpt_dem_cmp);
FTCL_COMMAND(fit_report_routing_delays);
FTCL_COMMAND(fit_rpt_portmap);
FTCL_COMMAND(fit_place_atom);
FTCL_COMMAND(fit_rpt_sectors);
FTCL_COMMAND(fit_rpt_bcm_atoms);

#undef FTCL_COMMAND
