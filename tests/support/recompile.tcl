# Changing the source of a fitted design.

# Gives the project a changed source and recompiles. Leaves the answer in ::answer, and answers the trace.
proc recompile {text {settings {}}} {
    delete_fitter_netlist
    project_update -blif [write_file changed.blif $text]
    trace_with $settings {set ::answer [eco recompile_flow]}
}

# The answer, and the checker's faults and the logic of the stored design.
proc recompile_verdict {{reference changed.blif}} {
    delete_fitter_netlist
    list $::answer [check_design] [same_logic $reference]
}

# Replaces pieces of a text, each of which must be there.
proc edited {text args} {
    foreach {from to} $args {
        if {[string first $from $text] < 0} {error "the design has no $from"}
    }
    string map $args $text
}

# Layers of 3-input LUTs with a register behind each.
proc mesh_design {width depth} {
    for {set bit 0} {$bit < $width} {incr bit} {
        lappend inputs r0_$bit
        lappend outputs r${depth}_$bit
        for {set layer 0} {$layer < $depth} {incr layer} {
            set operands [lmap step {0 1 3} {string cat r${layer}_ [expr {($bit + $step) % $width}]}]
            set next [expr {$layer + 1}]
            append cells ".names $operands g${next}_$bit\n10- 1\n011 1\n.latch g${next}_$bit r${next}_$bit re clk 0\n"
        }
    }
    return ".model top\n.inputs clk $inputs\n.outputs $outputs\n$cells.end\n"
}
