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
