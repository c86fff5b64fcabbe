# What a rapid recompile saves: inverts ten LUTs of a fitted circuit, and compares the time with that of a full fit.
#
#     vormlin_fit -t bench/recompile.tcl FILE.blif

source [file join [file dirname [info script]] support.tcl]
lassign $argv blif
set CHANGES 10

# Inverts LUTs that are spread over the file, by making each cover list the other level.
proc invert_luts {text count} {
    set covers [regexp -all -inline -indices {\n\.names[^\n]*(?:\n[-01]+ [01])+} [set text [string map {"\\\n" " "} $text]]]
    for {set index 0} {$index < $count} {incr index} {
        lassign [lindex $covers [expr {$index * [llength $covers] / $count}]] first last
        set cover [string range $text $first $last]
        set level [expr {![string index $cover end]}]
        set text [string replace $text $first $last [regsub -all -line {^([-01]+) [01]$} $cover "\\1 $level"]]
    }
    return $text
}

capture_messages {project_new recompile -blif $blif}
set fit_seconds [seconds_of run_fit]

load_package eco
project_update -blif [write_file changed.blif [invert_luts [read_file $blif] $CHANGES]]
set figures [dict create load_seconds [seconds_of {eco load_design}]]
set start [clock microseconds]
set log [capture_messages -debug FTCL {set is_done [eco recompile_flow]}]
set seconds [expr {([clock microseconds] - $start) / 1e6}]
delete_fitter_netlist
dict set figures seconds $seconds
dict set figures fit_ratio [expr {$seconds / $fit_seconds}]
# Where the time went, as the recompile measures its phases.
if {[regexp {RECOMPILE: seconds of ([^\n]*), in all} $log - phases]} {
    foreach phase [split $phases ,] {
        regexp {^\s*(.*\S)\s+([\d.]+)$} $phase - name phase_seconds
        dict set figures [string map {" " _} $name]_seconds $phase_seconds
    }
}
dict set figures verdict [expr {$is_done ? [verdict changed.blif] : "REFUSED"}]
puts $figures
