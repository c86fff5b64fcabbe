# What retiming gains: fits one circuit with a clock that it cannot meet, and prints the least period after routing,
# after the retime stage and at the end, with the worst hold slack that is left.
#
#     vormlin_fit [--set KEY=VALUE]... -t bench/retiming.tcl CIRCUIT.blif ?FAMILY?
#
# Compare with --set rtm_enable_early_retiming=off and with --set skip_early_depop=off. The fitted logic is left in
# retimed.blif, for an equivalence checker.

set PERIOD 1.0

lassign $argv circuit family
set name [file rootname [file tail $circuit]]
set source [open $circuit]
if {![regexp -line {^\.latch\s+\S+\s+\S+\s+re\s+(\S+)} [read $source] -> clock]} {
    return
}
close $source

# Runs the stages and answers the least period and the seconds that they took.
proc fit {first last} {
    set start [clock milliseconds]
    capture_messages {run_fit -from $first -to $last}
    list [expr {$::PERIOD - [worst_slack setup] / 1000.0}] [expr {([clock milliseconds] - $start) / 1000.0}]
}

capture_messages {project_new retiming -blif $circuit -family [expr {$family eq "" ? 48 : $family}]}
create_clock -period $PERIOD $clock
lassign [fit plan route] routed route_seconds
lassign [fit retime retime] retimed retime_seconds
lassign [fit finalize finalize] final
puts [format "%-8s routed %.3f ns (%.1f s), retimed %.3f ns (%.1f s), final %.3f ns, hold slack %d ps" \
          $name $routed $route_seconds $retimed $retime_seconds $final [worst_slack hold]]
write_blif retimed.blif
project_close
file delete -force retiming.vormlin
