# A whole fit with the default constraints, and then the cost of a small change to its result.
#
#     vormlin_fit -t bench/fit.tcl FILE.blif

source [file join [file dirname [info script]] support.tcl]
lassign $argv blif

set EDITS 1000
set SAMPLE 100

proc mean {numbers} {
    expr {[tcl::mathop::+ {*}$numbers] / [llength $numbers]}
}

proc median {numbers} {
    set sorted [lsort -real $numbers]
    set middle [expr {[llength $sorted] / 2}]
    expr {[llength $sorted] % 2 ? [lindex $sorted $middle] : ([lindex $sorted $middle-1] + [lindex $sorted $middle]) / 2}
}

# The file's LUTs that the fit has kept. A cell is named after the net that it drives, behind the path of the instance
# of its model.
proc luts_of {blif} {
    foreach {- name} [regexp -all -inline -line {^\.names .* (\S+)$} [string map {"\\\n" " "} [read_file $blif]]] {
        set is_lut($name) 1
    }
    lmap cell [get_cells *] {
        if {![info exists is_lut([lindex [split $cell |] end])]} continue
        set cell
    }
}

# Moves a LUT to a place near its own, legalizes, and asks for its slack, as a placement search does; with the update,
# brings timing up to date explicitly before it asks. Answers whether the move was kept. A failed legalization leaves
# the result empty outside batch mode.
proc move_and_time {lut {update ""}} {
    scan [eco get_info xy $lut] X%dY%d x y
    set box X[expr {max($x - 2, 0)}]Y[expr {max($y - 2, 0)}]X[expr {$x + 2}]Y[expr {$y + 2}]
    set checkpoint [eco checkpoint]
    if {[eco move_node $lut $box] && [string is true -strict [eco legalize]]} {
        if {$update ne ""} {
            capture_messages {eco update_timing}
        }
        eco get_info output_slack setup $lut
        return 1
    }
    eco undo $checkpoint
    return 0
}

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
# The same moves, by the same random choice, with and without an explicit timing update before the slack is read.
# An update starts the undo history again, so these come after the undo.
foreach update {{} update} {
    expr {srand(2)}
    set kept($update) {}
    for {set try 0} {$try < 10 * $SAMPLE && [llength $kept($update)] < $SAMPLE} {incr try} {
        set lut [lindex $luts [expr {int(rand() * [llength $luts])}]]
        set edit_time [seconds_of {set is_kept [move_and_time $lut $update]}]
        if {$is_kept} {
            lappend kept($update) $edit_time
        }
    }
}
if {$kept() ne "" && $kept(update) ne ""} {
    dict set figures update_edit_ratio [expr {[median $kept(update)] / [median $kept()]}]
}
# Undone, the edits still count as changes that a commit would store.
delete_fitter_netlist
puts $figures
