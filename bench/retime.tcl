# What the retime stage gains on a design whose clock is a fifth too fast for it.
#
#     vormlin_fit -t bench/retime.tcl FILE.blif

source [file join [file dirname [info script]] support.tcl]
lassign $argv blif

capture_messages {
    project_new retime -blif $blif
    run_fit -to route
}
if {[worst_slack setup] eq ""} {
    puts {}
    exit
}
set_period [expr {[shortest_period $DEFAULT_PERIOD] * 4 / 5}]
capture_messages {run_fit -to route}
set before [worst_slack setup]
capture_messages {run_fit -from retime -to retime}
set figures [dict create before $before after [worst_slack setup] seconds [summary_number {Time, retime}]]
capture_messages {run_fit -from finalize}
puts [dict set figures verdict [verdict $blif]]
