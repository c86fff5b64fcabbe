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

# Whether ABC proves the design, as write_blif gives it, equal to a BLIF file from power-up: 1 or 0. It is an error
# when ABC reaches no verdict.
proc same_logic {{reference source.blif}} {
    write_blif fitted.blif
    file copy -force $reference reference.blif
    set sequential [regexp -line {^\.latch} [read_file reference.blif][read_file fitted.blif]]
    set said [exec berkeley-abc -q "[expr {$sequential ? "dsec" : "cec"}] reference.blif fitted.blif" 2>@1]
    if {[string match "*NOT EQUIVALENT*" $said]} {
        return 0
    }
    # ABC only warns of an undriven net, and ties it low.
    if {[string match "*Networks are equivalent*" $said] && ![string match "*Warning*" $said]} {
        return 1
    }
    error "ABC reached no verdict: $said"
}
