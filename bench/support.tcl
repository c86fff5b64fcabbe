# What the measuring scripts share. Each runs in a process of its own, so that memory and settings start afresh, and
# prints its figures as a Tcl dictionary on its last line.

foreach helpers {process.tcl fit.tcl} {
    source [file join [file dirname [info script]] .. tests support $helpers]
}

proc seconds_of {script} {
    set start [clock microseconds]
    uplevel 1 [list capture_messages $script]
    expr {([clock microseconds] - $start) / 1e6}
}

# The numbers in one row of the last fit's summary.
proc summary_numbers {item} {
    set row [lsearch -inline -exact -index 0 [get_report_panel {Fitter Summary}] $item]
    regexp -all -inline -- {-?\d+(?:\.\d+)?} [lindex $row 1]
}

proc summary_number {item} {
    lindex [summary_numbers $item] 0
}

# Routes the placed stage with stagebench's router and stores it as the final one. Answers the seconds of routing, its
# iterations and its wire in tile lengths.
proc route_with_stagebench {} {
    dict set figures route_seconds [seconds_of {set log [capture_messages -debug FITX fitx_route_auto]}]
    fitx_run_u2b -mode postfit
    if {[fitx_commit_stage -stage finalize] != 1} {
        error "The final stage was not stored"
    }
    delete_fitter_netlist
    dict set figures iterations [regexp -all {Starting routing iteration} $log]
    dict set figures wire_tile_lengths 0
    foreach {- length} [regexp -all -inline {Pre-Order [HV](\d+)_} $log] {
        dict incr figures wire_tile_lengths $length
    }
    return $figures
}

proc peak_mebibytes {} {
    regexp {VmHWM:\s*(\d+)} [read_file /proc/self/status] - kibibytes
    expr {$kibibytes / 1024}
}

# The file as the reader understands it, in plain BLIF, where ABC cannot read it: ABC knows neither the hierarchy of
# models nor the reserved cells of carry chains and of registers with enables. Another process writes it, since this
# one holds the fitted project.
proc plain_source {blif} {
    set blif [file normalize $blif]
    if {![regexp -line {^\s*\.subckt} [read_file $blif]]} {
        return $blif
    }
    set plain [file normalize [file rootname [file tail $blif]].plain.blif]
    if {![file exists $plain]} {
        set ::vormlin_fit [file readlink /proc/[pid]/exe]
        file mkdir plain_source
        cd plain_source
        lassign [run_script [list project_new source -blif $blif]\n[list write_blif $plain]] status output
        cd ..
        file delete -force plain_source
        if {$status != 0} {
            error "cannot write $blif as plain BLIF: $output"
        }
    }
    return $plain
}

# "yes" only if the checker finds nothing and ABC proves the logic equal to the file's.
proc verdict {blif} {
    if {[check_design] ne ""} {
        return ILLEGAL
    }
    if {[catch {same_logic [plain_source $blif]} equal]} {
        return UNPROVED
    }
    expr {$equal ? "yes" : "DIFFERENT"}
}

proc set_period {picoseconds} {
    foreach clock [get_clocks *] {
        create_clock -name $clock -period [expr {$picoseconds / 1000.0}] [get_ports $clock]
    }
}

# The shortest period that the design meets, if it was analysed with the given one.
proc shortest_period {picoseconds} {
    expr {$picoseconds - [worst_slack setup]}
}

set DEFAULT_PERIOD 10000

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

# The same moves of a loaded design, by the same random choice, with and without an explicit timing update before the
# slack is read: the median of up to `sample` kept moves with it over that without, or nothing where none was kept. An
# update starts the undo history again, so these come after any undo.
proc update_edit_ratio {luts sample} {
    foreach update {{} update} {
        expr {srand(2)}
        set kept($update) {}
        for {set try 0} {$try < 10 * $sample && [llength $kept($update)] < $sample} {incr try} {
            set lut [lindex $luts [expr {int(rand() * [llength $luts])}]]
            set edit_time [seconds_of {set is_kept [move_and_time $lut $update]}]
            if {$is_kept} {
                lappend kept($update) $edit_time
            }
        }
    }
    if {$kept() ne "" && $kept(update) ne ""} {
        expr {[median $kept(update)] / [median $kept()]}
    }
}
