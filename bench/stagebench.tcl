# Takes one circuit through stagebench, on a device that is large enough for it, and prints a Tcl dictionary:
#
#     vormlin_fit --set fitx_debug=on -t bench/stagebench.tcl FILE.blif ?TRACKS?
#
# A process that has used stagebench cannot run the ordinary fit, so this needs one of its own.

source [file join [file dirname [info script]] support.tcl]
lassign $argv blif tracks

# Six cells share a LAB and each port takes one. At least half of the tiles inside the I/O ring are plain LABs.
proc side_for {blif} {
    set text [string map {"\\\n" " "} [read_file $blif]]
    set labs [expr {[regexp -all -line {^\.(names|latch|subckt|conn)\M} $text] / 6}]
    foreach ports [regexp -all -inline -line {^\.(?:in|out)puts.*} $text] {
        incr labs [regexp -all {\S+} $ports]
    }
    expr {max(12, int(ceil(sqrt($labs / 0.5))) + 2)}
}

set side [side_for $blif]
if {$tracks eq ""} {
    # Cells lie at random, so connections grow with the device.
    set tracks [expr {min(128, max(24, $side))}]
}
set result [dict create size ${side}x$side tracks $tracks]

capture_messages {
    project_new stagebench -blif $blif -size ${side}x$side -tracks $tracks
    load_package fitx
    fitx_load_stage -stage plan
    fitx_apply_atom_settings
    fitx_insert_virtual_ios
    fitx_run_u2b -mode prefit
    if {![fitx_check_ip_available]} {
        error "The device has no site for some cell of the design"
    }
    fitx_populate_a2c_carry_chains
    fitx_place_constrained
    dict set result place_seconds [seconds_of fitx_place_unplaced_auto]
    fitx_run_u2b -mode incremental
    set result [dict merge $result [route_with_stagebench]]
}

dict set result mebibytes [peak_mebibytes]
dict set result verdict [verdict $blif]
puts $result
