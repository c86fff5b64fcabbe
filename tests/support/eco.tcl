# Designs that are loaded for editing.

# y = r | c, where the register r takes g = a & b.
set eco_fixture {.model top
.inputs clk a b c
.outputs y
.names a b g
11 1
.latch g r re clk 0
.names r c h
00 0
.names h y
1 1
.end
}

# Fits a BLIF text as fit_blif does, and loads the snapshot of its last stage for editing. Answers its checksum.
proc load_for_eco {text args} {
    uplevel 1 [list fit_blif $text {*}$args]
    load_package eco
    set stage [expr {[dict exists $args -to] ? [dict get $args -to] : "finalize"}]
    eco load_design [dict get {plan planned place placed route routed retime retimed finalize final} $stage]
    design_checksum
}

# Makes the ECO layer and the directory ready for the next case. What the case did not commit is dropped.
proc end_eco {} {
    if {![catch {eco check_design_loaded}]} {
        eco end_batch_mode
        eco set_auto_legalize off
    }
    delete_fitter_netlist
    project_close
    file delete -force {*}[glob -nocomplain p p.* p_*]
}

# The results of several commands, each given as a list of words, with their messages dropped.
proc results_of {args} {
    capture_messages {set results [lmap words $args {uplevel #0 $words}]}
    return $results
}

# Runs each command of a table {COMMAND OUTCOME ...}, and answers a line for each that ended otherwise. An outcome is
# "ERROR" after a Tcl error, the result, and then each posted line behind a "/". A "*" in the table stands for any text.
proc surprises {table} {
    set lines {}
    foreach {command expected} $table {
        set posted [capture_messages {set failed [catch {uplevel #0 $command} result]}]
        set outcome "[expr {$failed ? "ERROR" : ""}] $result [regsub -all -line {^.} $posted {/ &}]"
        set pattern [string map {[ \\[ ] \\] \\ \\\\ ? \\?} [squeeze $expected]]
        if {![string match $pattern [squeeze $outcome]]} {
            lappend lines "$command\n    gave [squeeze $outcome]"
        }
    }
    join $lines \n
}

proc squeeze {text} {
    string trim [regsub -all {\s+} $text " "]
}

# The rows of a table in the change report, without the header.
proc change_rows {title} {
    lrange [get_report_panel "ECO Changes" "$title Changes"] 1 end
}
