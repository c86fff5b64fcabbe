# Hold repair of a routed design whose worst hold slack is -150 ps, with 10% or 1 ns of setup to spare.
#
#     vormlin_fit -t bench/hold.tcl FILE.blif

source [file join [file dirname [info script]] support.tcl]
lassign $argv blif

set VIOLATION 150

capture_messages {
    project_new hold -blif $blif
    run_fit -to retime
}
if {[worst_slack hold] eq ""} {
    puts {}
    exit
}
set route_seconds [summary_number {Time, route}]
set period [shortest_period $DEFAULT_PERIOD]
set uncertainty [expr {max([worst_slack hold] + $VIOLATION, 0)}]
set_period [expr {$period + max($period / 10, 1000)}]
set_clock_uncertainty -hold [expr {$uncertainty / 1000.0}] [get_clocks *]
capture_messages {run_fit -from finalize}

foreach moment {before after} {
    lassign [summary_numbers "Worst hold slack $moment hold repair"] slack failing
    dict set figures $moment "$slack ($failing)"
}
set seconds [summary_number {Time, hold repair within finalize}]
dict set figures setup [worst_slack setup]
dict set figures wire_added [expr {[summary_number {Wire use}] - [summary_number {Wire use before hold repair}]}]
dict set figures seconds $seconds
if {$route_seconds > 0} {
    dict set figures route_ratio [expr {$seconds / $route_seconds}]
}
dict set figures verdict [expr {[worst_slack hold] >= 0 && [worst_slack setup] >= 0 ? [verdict $blif] : "NOT MET"}]
puts $figures
