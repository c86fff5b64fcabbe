# A design whose cells stand at known places, for the cases about placement and the queries.

# r0 -> g -> r -> h -> last, with the inverse of r0 at g. The partition u has three sinks of g.
set parked_fixture {.model top
.inputs clk a b c en
.outputs y z w
.latch a r0 re clk 0
.subckt lcell !DATAA=r0 DATAB=b DATAC=$true COMBOUT=g
.param LUT_MASK 0x1111111111111111
.subckt part i=g o0=z o1=w
.cname u
.subckt dff D=g CLK=clk ENA=en Q=r
.names r c h
00 0
.latch h last re clk 0
.names last y
0 1
.end
.model part
.inputs i
.outputs o0 o1
.names i o0
0 1
.names i k
0 1
.names i k o1
01 1
.end
}

# Loads it on a device of two clock sectors, with the cells of the top at (4, 10) and those of u at (5, 10).
proc load_parked {{period 0.9}} {
    load_for_eco $::parked_fixture -project {-size 24x14} -setup "
        set_assignment -to u PARTITION default
        create_clock -period $period clk"
    set tiles {r0 X4Y10 g X4Y10 r X4Y10 h X4Y10 last X4Y10 y X4Y10 u|o0 X5Y10 u|k X5Y10 u|o1 X5Y10}
    foreach {node tile} $tiles {
        eco unplace_node $node
    }
    foreach {node tile} $tiles {
        eco move_node $node $tile
    }
    if {![eco legalize]} {
        error "the fixture cannot be parked"
    }
    write_blif parked.blif
    set ::parked_checkpoint [eco checkpoint]
    set ::parked_checksum [design_checksum]
}

proc back_to_parked {} {
    capture_messages {eco undo $::parked_checkpoint}
}

proc is_parked {} {
    expr {[design_checksum] eq $::parked_checksum}
}

# "sound" if the edits legalize to a design without faults and with the function that it was parked with.
proc verdict_on_parked {} {
    if {![eco legalize]} {
        return "not legalized"
    }
    if {[check_design] ne ""} {
        return [check_design]
    }
    expr {[same_logic parked.blif] ? "sound" : "other logic"}
}

# The result of an eco subcommand and what it posted, without the severities and numbers.
proc eco_says {args} {
    set posted [capture_messages {set result [eco {*}$args]}]
    regsub -all -line {^ *(Info|Warning|Error)( \(\d+\))?: } $posted {} posted
    string trim "$result $posted"
}

proc eco_quietly {args} {
    capture_messages {set result [eco {*}$args]}
    return $result
}

# Takes every LUT place of a LAB.
proc fill_lab {tile} {
    for {set n 0} {$n < 20} {incr n} {
        eco add_node filler_${tile}_$n lut
        eco move_node filler_${tile}_$n $tile
    }
}
