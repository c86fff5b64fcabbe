#pragma once

#include "platform/tcl/args.h"
#include "platform/tcl/interpreter.h"

// The command tables of ecoshell's three packages, and the handlers that they name.

std::vector<ATCL_CMD> ftcl_eco_advanced_commands();
std::vector<ATCL_CMD> ftcl_eco_commands();
/// The same commands, each of which runs as an ECO command under way (FTCL_ECO_COMMAND_SCOPE).
std::vector<ATCL_CMD> ftcl_eco_in_command_scope(std::vector<ATCL_CMD> commands);
std::vector<ATCL_CMD> ftcl_fitter_utilities_commands();

// ::vormlin::eco_advanced
int ftcl_eco_command(ATCL_ARGS& args);

// ::vormlin::eco
int eco_load_design(ATCL_ARGS& args);
int eco_commit_design(ATCL_ARGS& args);
int make_connection(ATCL_ARGS& args);
int remove_connection(ATCL_ARGS& args);
int modify_lutmask(ATCL_ARGS& args);
int adjust_pll_refclk(ATCL_ARGS& args);
int eco_modify_pll_division(ATCL_ARGS& args);
int eco_modify_pll_phase(ATCL_ARGS& args);
int eco_modify_pll_bandwidth(ATCL_ARGS& args);
int modify_io_slew_rate(ATCL_ARGS& args);
int modify_io_current_strength(ATCL_ARGS& args);
int modify_io_delay_chain(ATCL_ARGS& args);
int create_new_node(ATCL_ARGS& args);
int create_wirelut(ATCL_ARGS& args);
int place_ff(ATCL_ARGS& args);
int place_node(ATCL_ARGS& args);
int report_legal_locations(ATCL_ARGS& args);
int get_node_location(ATCL_ARGS& args);
int update_mif_files(ATCL_ARGS& args);
int physical_synthesis(ATCL_ARGS& args);
int print_tappable_registers(ATCL_ARGS& args);
int print_tappable_iterms(ATCL_ARGS& args);
int report_ports(ATCL_ARGS& args);
int remove_node(ATCL_ARGS& args);
int unplace_node(ATCL_ARGS& args);
int report_unplaced_nodes(ATCL_ARGS& args);
int report_connections(ATCL_ARGS& args);
int report_routing(ATCL_ARGS& args);
int report_routing_step(ATCL_ARGS& args);
int restore_eco_checkpoint(ATCL_ARGS& args);
int get_eco_checkpoint(ATCL_ARGS& args);
int fitter_timing_summary(ATCL_ARGS& args);
int fitter_report_timing(ATCL_ARGS& args);
int report_nodes_at_location(ATCL_ARGS& args);
int get_lutmask_equation(ATCL_ARGS& args);

// ::vormlin::fitter_utilities
int fit_get_netlist_cookie(ATCL_ARGS& args);
int fit_dump_atom_netlist(ATCL_ARGS& args);
int fit_rpt_summary(ATCL_ARGS& args);
int fit_debug(ATCL_ARGS& args);
int fit_rpt_gid(ATCL_ARGS& args);
int fit_find_gid(ATCL_ARGS& args);
int fit_find_node_loc(ATCL_ARGS& args);
int fit_rpt_block(ATCL_ARGS& args);
int fit_rpt_blocks(ATCL_ARGS& args);
int fit_rpt_route_nodes(ATCL_ARGS& args);
int fit_rpt_block_icd_ports(ATCL_ARGS& args);
int fit_rpt_opt_dly(ATCL_ARGS& args);
int fit_rpt_opt_dly_path(ATCL_ARGS& args);
int fit_rpt_connectivity(ATCL_ARGS& args);
int fit_rpt_dem_dly(ATCL_ARGS& args);
int fit_rpt_dem_cmp(ATCL_ARGS& args);
int fit_report_routing_delays(ATCL_ARGS& args);
int fit_rpt_portmap(ATCL_ARGS& args);
int fit_place_atom(ATCL_ARGS& args);
int fit_rpt_sectors(ATCL_ARGS& args);
int fit_rpt_bcm_atoms(ATCL_ARGS& args);
