# What retiming gains: the least period of a circuit whose clock is too fast for it, without retiming, after early
# retiming, and after the retime stage.
#
#     vormlin_fit -t bench/retiming.tcl FILE.blif

source [file join [file dirname [info script]] support.tcl]
lassign $argv blif

set PERIOD 1000

proc period_after {args} {
    capture_messages {run_fit {*}$args}
    shortest_period $::PERIOD
}

capture_messages {
    project_new retiming -blif $blif
    run_fit -to plan
}
if {[worst_slack setup] eq ""} {
    puts {}
    exit
}
set_period $PERIOD

set_setting rtm_enable_early_retiming off
dict set figures plain [period_after -to route]
set_setting rtm_enable_early_retiming on
dict set figures early [period_after -to route]
dict set figures retimed [period_after -from retime -to retime]
dict set figures seconds [summary_number {Time, retime}]
dict set figures final [period_after -from finalize]
dict set figures verdict [expr {[dict get $figures retimed] > [dict get $figures early] ? "WORSE" : [verdict $blif]}]
puts $figures
