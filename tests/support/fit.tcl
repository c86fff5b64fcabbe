# Fitted designs for test scripts.

# Makes the project "p" from a BLIF text, fits it, and leaves the result loaded. Answers what the fit posted.
#
#     fit_blif $text ?-to STAGE? ?-with STEPS? ?-project {-family 28}? ?-setup {set_clock_latency 0.3 r1}?
#
# The setup script runs between project_new and the fit. The source stays in source.blif, for same_logic. What an
# earlier case left loaded and did not commit is dropped.
proc fit_blif {text args} {
    set options [dict merge {-to finalize -with {} -project {} -setup {}} $args]
    set stage [dict get $options -to]
    delete_fitter_netlist
    capture_messages {
        project_new p -blif [write_file source.blif $text] {*}[dict get $options -project]
    }
    uplevel 1 [dict get $options -setup]
    set posted [capture_messages {run_fit -to $stage -with [dict get $options -with]}]
    create_fitter_netlist -stage $stage
    return $posted
}

# A design whose fabric register `late` ends a path that is 110 ps too long at the clock that fit_late_register gives,
# which takes more than the narrowest pulse. `late` drives z through a LUT of the given row.
proc late_register {{row "0 1"}} {
    set blif ".model top\n.inputs clk a\n.outputs y\n.latch a n0 re clk 0\n"
    for {set level 0} {$level < 8} {incr level} {
        append blif ".names n$level n[expr {$level + 1}]\n0 1\n"
    }
    append blif ".subckt dff D=n8 CLK=clk Q=late\n.param PHYS_IMPL 401\n.names late z\n$row\n.latch z y re clk 0\n.end\n"
}

# Fits the project p, left open, of late_register: the final snapshot borrows time for `late`.
proc fit_late_register {} {
    fit_blif [late_register] -to retime
    project_close
    project_open p
    create_clock -period [expr {(10000 - [worst_slack setup] - 110) / 1000.0}] clk
    capture_messages {run_fit -from finalize}
}

# The name of each register of a BLIF file, and whether it powers up high.
proc registers_of {blif} {
    lsort [lmap line [regexp -all -inline -line {^\.latch[^#\n]*} [string map {"\\\n" " "} [read_file $blif]]] {
        set words [regexp -all -inline {\S+} $line]
        list [lindex $words 2] [expr {[llength $words] in {4 6} && [lindex $words end] eq "1"}]
    }]
}

# Each register of a BLIF file whose clock comes from an input, with that input: through buffers, inverters and clock
# gates, and with "!" before it where the clock is inverted on the way. A gate's enable takes no look of its own, since
# write_blif makes it part of the register's next state, which ABC compares.
proc clock_sources {blif} {
    set statements {}
    foreach line [split [string map {"\\\n" " "} [read_file $blif]] \n] {
        set words [regexp -all -inline {\S+} [lindex [split $line #] 0]]
        if {[string match .* [lindex $words 0]]} {
            lappend statements $words {}
        } elseif {[llength $words] && [llength $statements]} {
            lset statements end [linsert [lindex $statements end] end $words]
        }
    }
    set inputs {}
    set through {}
    set clocks {}
    foreach {words covers} $statements {
        lassign $words keyword first second third fourth
        if {$keyword eq ".inputs"} {
            lappend inputs {*}[lrange $words 1 end]
        } elseif {$keyword eq ".names" && [llength $words] == 3 && [llength $covers] == 1 &&
                  [lindex $covers 0] in {{1 1} {0 1}}} {
            dict set through $second [list $first [expr {[lindex $covers 0 0] eq "0"}]]
        } elseif {$keyword eq ".subckt" && $first eq "clock_gate"} {
            set pins [dict create]
            foreach pin [lrange $words 2 end] {
                dict set pins {*}[split $pin =]
            }
            if {[dict exists $pins INCLK] && [dict exists $pins OUTCLK]} {
                dict set through [dict get $pins OUTCLK] [list [dict get $pins INCLK] 0]
            }
        } elseif {$keyword eq ".latch" && $third in {re fe} && $fourth ne ""} {
            dict set clocks $second [list $fourth [expr {$third eq "fe"}]]
        }
    }
    set sources {}
    dict for {register clock} $clocks {
        lassign $clock net inverted
        set seen {}
        while {[dict exists $through $net] && $net ni $seen} {
            lappend seen $net
            lassign [dict get $through $net] net flip
            set inverted [expr {$inverted ^ $flip}]
        }
        if {$net in $inputs} {
            dict set sources $register [expr {$inverted ? "!$net" : $net}]
        }
    }
    return $sources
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

# Whether ABC proves the design, as write_blif gives it, equal to a BLIF file from power-up, with each register that both
# have on the same clock: 1 or 0. ABC ignores clocks. It is an error when ABC reaches no verdict.
proc same_logic {{reference source.blif}} {
    write_blif fitted.blif
    file copy -force $reference reference.blif
    set clocks [clock_sources fitted.blif]
    dict for {register clock} [clock_sources reference.blif] {
        if {[dict exists $clocks $register] && [dict get $clocks $register] ne $clock} {
            return 0
        }
    }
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

# Closes the project of a case, and drops what the case changed in the loaded design and did not commit.
proc close_fit {} {
    delete_fitter_netlist
    project_close
}
