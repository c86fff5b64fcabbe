# Seeded choices, and a record of the calls that they led to.

proc below {limit} {
    expr {int(rand() * $limit)}
}

proc percent {share} {
    expr {[below 100] < $share}
}

proc one_of {choices} {
    lindex $choices [below [llength $choices]]
}

# One key of a dictionary of weights.
proc weighted {weights} {
    set rest [below [tcl::mathop::+ {*}[dict values $weights]]]
    dict for {choice weight} $weights {
        if {[incr rest -$weight] < 0} {
            return $choice
        }
    }
}

proc start_run {seed} {
    # Neighbouring seeds of Tcl's generator begin alike.
    expr {srand($seed * 7919 + 1)}
    below 1
    set ::record [open calls.tcl w]
    fconfigure $::record -buffering line
    call source [file dirname [info script]]/../support/process.tcl
}

# Makes a call and answers its result. The call is first appended to calls.tcl, so that after a crash
# `vormlin_fit -t calls.tcl` does the same again.
proc call {args} {
    puts $::record [list catch $args]
    uplevel #0 $args
}

# Makes the project "p" on a device of any family.
proc new_project {circuit} {
    set family [one_of {48 48 28 15 50}]
    set text [read_file $circuit]
    if {$family in {15 50}} {
        # These have no fabric registers.
        set text [string map {".param PHYS_IMPL 401" {}} $text]
    }
    call project_new p -blif [call write_file design.blif $text] -family $family
}
