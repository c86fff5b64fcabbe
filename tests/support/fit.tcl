# Fitted designs for test scripts.

# Makes the project "p" from a BLIF text, fits it, and leaves the result loaded. Answers what the fit posted.
#
#     fit_blif $text ?-to STAGE? ?-with STEPS? ?-project {-family 28}? ?-setup {set_clock_latency 0.3 r1}?
#
# The setup script runs between project_new and the fit. The source stays in source.blif, for same_logic.
proc fit_blif {text args} {
    set options [dict merge {-to finalize -with {} -project {} -setup {}} $args]
    set stage [dict get $options -to]
    capture_messages {
        project_new p -blif [write_file source.blif $text] {*}[dict get $options -project]
    }
    uplevel 1 [dict get $options -setup]
    set posted [capture_messages {run_fit -to $stage -with [dict get $options -with]}]
    create_fitter_netlist -stage $stage
    return $posted
}

# The name of each register of a BLIF file, and whether it powers up high.
proc registers_of {blif} {
    lsort [lmap line [regexp -all -inline -line {^\.latch[^#\n]*} [string map {"\\\n" " "} [read_file $blif]]] {
        set words [regexp -all -inline {\S+} $line]
        list [lindex $words 2] [expr {[llength $words] in {4 6} && [lindex $words end] eq "1"}]
    }]
}

# What one of ABC's checks says of reference.blif and fitted.blif: 1, 0, or its output if it reaches no verdict.
proc ask_abc {check} {
    catch {exec timeout 300 berkeley-abc -q "$check reference.blif fitted.blif" 2>@1} said
    if {[string match "*NOT EQUIVALENT*" $said]} {
        return 0
    }
    # ABC only warns of an undriven net, and ties it low.
    expr {[string match "*Networks are equivalent*" $said] && ![string match "*Warning*" $said] ? 1 : "$check: $said"}
}

# Whether ABC proves the design, as write_blif gives it, equal to a BLIF file from power-up: 1 or 0. It is an error
# when ABC reaches no verdict.
proc same_logic {{reference source.blif}} {
    write_blif fitted.blif
    file copy -force $reference reference.blif
    set registers [registers_of reference.blif]
    set has_same_registers [expr {$registers eq [registers_of fitted.blif]}]
    # Comparing register by register is quick, but a difference between registers may never reach an output.
    set answer [expr {$has_same_registers ? [ask_abc cec] : ""}]
    if {$answer ne "1" && ($registers ne "" || !$has_same_registers)} {
        set answer [ask_abc dsec]
    }
    if {$answer ni {0 1}} {
        error "ABC reached no verdict: $answer"
    }
    return $answer
}
