# A whole fit with the default constraints, and then the cost of a small change to its result.
#
#     vormlin_fit -t bench/fit.tcl FILE.blif

source [file join [file dirname [info script]] support.tcl]
lassign $argv blif

set EDITS 1000
set SAMPLE 100
set seconds [seconds_of {
    project_new fit -blif $blif
    run_fit
}]
set figures [dict create seconds $seconds mebibytes [peak_mebibytes] luts [summary_number LUTs] \
    registers [summary_number Registers] wire [summary_number {Wire use}] \
    place_seconds [summary_number {Time, place}] route_seconds [summary_number {Time, route}] verdict [verdict $blif]]

load_package eco
capture_messages {eco load_design}
set checksum [design_checksum]
set luts [luts_of $blif]
expr {srand(1)}
set failed_seconds {}
for {set edit 0} {$edit < $EDITS} {incr edit} {
    set lut [lindex $luts [expr {int(rand() * [llength $luts])}]]
    set edit_time [seconds_of {set is_kept [move_and_time $lut]}]
    lappend edit_seconds $edit_time
    # A move that cannot be routed costs a search to the end, and the first edit of a session also makes its first
    # analysis: neither says how the cost of an edit grows.
    if {!$is_kept} {
        lappend failed_seconds $edit_time
    } elseif {$edit > 0} {
        lappend later_kept_seconds $edit_time
    }
}
dict set figures edit_milliseconds [expr {1000 * [mean $edit_seconds]}]
dict set figures first_edit_ratio [expr {[lindex $edit_seconds 0] / [median $later_kept_seconds]}]
dict set figures edits_per_fit [expr {$seconds / [mean $edit_seconds]}]
# Medians, which pass over a rare slow edit.
dict set figures late_edit_ratio [expr {[median [lrange $later_kept_seconds end-[expr {$SAMPLE - 1}] end]] /
                                        [median [lrange $later_kept_seconds 0 $SAMPLE-1]]}]
dict set figures failed_edits [llength $failed_seconds]
if {$failed_seconds ne ""} {
    dict set figures failed_milliseconds [expr {1000 * [mean $failed_seconds]}]
}
set edited [verdict $blif]
dict set figures undo_milliseconds [expr {1000 * [seconds_of {eco undo 0}] / $EDITS}]
dict set figures edit_verdict [expr {[design_checksum] eq $checksum ? $edited : "NOT UNDONE"}]
set update_edit_ratio [update_edit_ratio $luts $SAMPLE]
if {$update_edit_ratio ne ""} {
    dict set figures update_edit_ratio $update_edit_ratio
}
# Undone, the edits still count as changes that a commit would store.
delete_fitter_netlist
puts $figures
