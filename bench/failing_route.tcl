# A fit from the command line on a device of too few tracks, beside one with the default device: the time that it takes
# to fail, whether that is within three times the default fit or one second more than it, whichever is longer, the
# longest wait for a line while it runs, and whether the error names the tracks that the device has by default and the
# fit's report stays, and the default fit's summary's time in all beside its wall time. Prints a Tcl dictionary:
#
#     vormlin_fit -t bench/failing_route.tcl FILE.blif

source [file join [file dirname [info script]] support.tcl]
lassign $argv blif

set TRACKS 3
set vormlin_fit [file readlink /proc/[pid]/exe]

# Answers the exit status, the seconds from start to end, the longest of them without a line, and what it printed.
proc fit_from_command_line {args} {
    set start [clock microseconds]
    set last $start
    set longest 0
    set output ""
    set fit [open |[list $::vormlin_fit {*}$args 2>@1] r]
    while {[gets $fit line] >= 0} {
        set now [clock microseconds]
        set longest [expr {max($longest, $now - $last)}]
        set last $now
        append output $line\n
    }
    set status [expr {[catch {close $fit} - options] ? [lindex [dict get $options -errorcode] end] : 0}]
    set end [clock microseconds]
    list $status [expr {($end - $start) / 1e6}] [expr {max($longest, $end - $last) / 1e6}] $output
}

lassign [fit_from_command_line $blif] - fit_seconds - fit_output
regexp {Time, in all +([\d.]+) s} $fit_output - in_all
lassign [fit_from_command_line $blif --tracks $TRACKS] status seconds silence output
set report [file rootname [file tail $blif]].failed.fit.rpt
# A circuit that routes on so few tracks is sound as well.
if {$status == 0} {
    set verdict yes
} elseif {![regexp {Cannot route [^\n]*such as the \d+ that a device of \d+x\d+ tiles has by default} $output]} {
    set verdict "NO TRACK HINT"
} elseif {![file exists $report] || ![regexp {Cannot route} [read_file $report]]} {
    set verdict "NO REPORT"
} else {
    set verdict yes
}
set bound [expr {max(3 * $fit_seconds, $fit_seconds + 1)}]
set in_time [expr {$status == 0 || $seconds <= $bound ? "yes" : [format "NO, bound %.2f s" $bound]}]
puts [dict create routed [expr {$status == 0 ? "yes" : "no"}] seconds $seconds fit_ratio [expr {$seconds / $fit_seconds}] \
    in_time_verdict $in_time silence $silence verdict $verdict in_all_ratio [expr {$in_all / $fit_seconds}]]
