# Shows two inner signals of a finished design to its logic analyzer, without a new fit:
#
#     vormlin_fit -t examples/taps.tcl

set here [file dirname [file normalize [info script]]]

# A folder and a project of its own, so that no other example replaces what this one leaves.
file mkdir taps
cd taps

project_new taps -blif [file join $here observed_counter.blif]
set_assignment -to core PARTITION default
set_assignment -to probe PARTITION debug
run_fit

# With this assignment made before the fit, its finalize stage would connect the taps.
set_assignment SLK_FILE [file join $here observed_counter.slk]
load_package eco
eco_load_design
eco scopelink_fitter_flow
eco_commit_design

foreach row [lrange [get_report_panel {Post-Fit Taps}] 1 end] {
    lassign $row port source is_connected
    if {!$is_connected} {
        error "$port does not show $source"
    }
    puts "$port shows $source"
}
puts "The checker finds [llength [check_design]] faults"
project_close
