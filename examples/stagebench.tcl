# Places and routes a small circuit stage by stage, with stagebench's own placer and router:
#
#     vormlin_fit -t examples/stagebench.tcl
#
# Placement is random, so the slack differs from run to run.

set here [file dirname [file normalize [info script]]]

# A folder and a project of its own, so that no other example replaces what this one leaves.
file mkdir stagebench
cd stagebench

project_new stagebench -blif [file join $here accumulator.blif] -size 12x12 -tracks 24
create_clock -period 10 [get_ports clk]
set_assignment -to zero LOCATION LAB_X3_Y4_N0

load_package fitx
fitx_load_stage -stage plan
fitx_apply_atom_settings
fitx_insert_virtual_ios
fitx_run_u2b -mode prefit
# Whether the device has a site of a kind for every cell, however few; placement tells whether there are enough.
if {![fitx_check_ip_available]} {
    error "The device has no site for some cell of the design"
}

# By assignment, by hand, and then the rest
fitx_populate_a2c_carry_chains
fitx_place_constrained
fitx_place_atom -atom {total[0]} -location LAB_X3_Y5_N1
fitx_place_unplaced_auto
fitx_run_u2b -mode incremental

fitx_route_auto
fitx_run_u2b -mode postfit
fitx_commit_stage -stage finalize
delete_fitter_netlist

puts "The checker finds [llength [check_design]] faults in the final snapshot"
puts "Worst setup slack: [worst_slack setup] ps"
project_close
