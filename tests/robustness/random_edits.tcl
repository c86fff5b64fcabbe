# Makes random edits to a fitted circuit, legalizes each, and takes random numbers of them back.
#
#     vormlin_fit -t random_edits.tcl SEED EDITS ?CIRCUIT.blif?        (in an empty directory)
#
# A refused edit must change nothing, a legalized design must be legal, an undo must give the earlier checksum, and the
# incremental slacks must be those of a full analysis. Reports come in between, also before a legalization, and must
# change nothing that an undo or a legalization can see. Spells of edits that keep the logic end with a proof that the
# design still does what its source says.

set here [file dirname [file normalize [info script]]]
source $here/chance.tcl
source $here/../support/fit.tcl
lassign $argv seed wanted_edits circuit

set EDITS_PER_SPELL 25

set KEEPING_EDITS {
    {move_node [node] [tile]}
    {move_node [node] [tile]}
    {unplace_node [node]}
    {place_node [node]}
    {place_ff [register] {} 10}
    {swap_ales [node] [node]}
    {swap_alms [node] [node]}
    {reroute [iterm] [one_of {{} shared_tlp shared_ll}]}
    {add_wirelut [iterm]}
    {add_wirelut_tlp [iterm]}
    {remove_wirelut [node_where is_wirelut]}
    {rotate_lut_input [iterm] DATA[one_of {A B C D E F}]}
    {move_to_hipi [register] convert}
    {move_to_hipi [register] forward}
    {move_to_ale [register]}
    {remove_bypass_ff [node_where is_bypassed]}
    {remove_all_bypass_ff}
    {remove_internal_bypass_ff [node_where is_bypassed]}
    {add_node copy_[below 1000] duplicate [node]}
    {insert_clk_pulse clk}
    {reroute_lab {*}[regexp -all -inline {\d+} [eco get_info xy [register]]]}
    {taint [node]}
}
set CHANGING_EDITS {
    {connect [oterm] [iterm] [one_of {{} force force,invert}]}
    {connect [oterm] [iterm] force}
    {disconnect [iterm]}
    {set_bypass [register] [one_of {true false}]}
    {rotate_lm_input [one_of [eco get_info iterms two]] [one_of {A B C0 D0 E C1 D1 F}]}
    {disconnect_tlp [iterm]}
    {remove_node [node]}
    {add_node new_[below 1000] [one_of {lut ff vcc gnd}]}
    {invert_lutmask [node]}
    {invert_lutmask_input [iterm]}
    {set_powers_up [register] [one_of {0 1}]}
    {move_to_hipi [register] backward}
    {move_to_ale [register] [one_of {forward backward}]}
}

set REPORTS {
    write_fitter_report allow_and_flush_report_disk_writes {eco write_report} {fitter_timing_summary -setup}
    {fitter_timing_summary -hold}
}

proc node {} {
    one_of [eco get_info node_ids]
}

# A node for which the test holds; empty if none turns up.
proc node_passing {test} {
    for {set tries 0} {$tries < 50} {incr tries} {
        set node [node]
        if $test {
            return $node
        }
    }
}

proc node_where {key} {
    node_passing "\[eco get_info $key \$node\] eq 1"
}

proc register {} {
    node_passing {[string match {*/Q\[0\]*} [eco get_info oterms $node]]}
}

proc iterm {} {
    one_of [eco get_info iterms [node]]
}

proc oterm {} {
    one_of [eco get_info oterms [node]]
}

# Anywhere on the device: the I/O ring and the columns of hard blocks too, where a move must be refused.
proc tile {} {
    lassign $::device_tiles width height
    return X[below $width]Y[below $height]
}

proc device_tiles {} {
    foreach row [get_report_panel -report fit "Fitter Summary"] {
        if {[regexp {(\d+)x(\d+) tiles} [lindex $row 1] -> width height]} {
            return [list $width $height]
        }
    }
    error "the fit's summary names no device"
}

proc expect_checksum {checksum occasion} {
    if {[design_checksum] ne $checksum} {
        error "$occasion does not leave the earlier design"
    }
}

# A report that selects paths is made by a new analysis, and one that does not by the incremental timer.
proc expect_current_slacks {} {
    foreach check {-setup -hold} {
        lassign [lmap selection {{} {-to *}} {
            report_timing $check -npaths 0 -detail summary -panel_name Slacks {*}$selection
            lsort [lmap row [lrange [get_report_panel -report timing Slacks] 1 end] {
                list [lindex $row 2] [lindex $row 0]
            }]
        }] incremental full
        if {$incremental ne $full} {
            error "the incremental $check slacks are\n$incremental\nand not\n$full"
        }
        incr ::tally(slacks) [llength $full]
    }
}

proc remember {} {
    lappend ::history [list [eco checkpoint] [design_checksum]]
}

proc undo_to {position} {
    lassign [lindex $::history $position] checkpoint checksum
    call eco undo $checkpoint
    expect_checksum $checksum "the undo"
    set ::history [lrange $::history 0 $position]
    incr ::tally(undos)
}

# Also while an edit waits for its legalization.
proc maybe_report {} {
    if {[percent 20]} {
        capture_messages {call {*}[one_of $::REPORTS]}
        incr ::tally(reports)
    }
}

proc try_edit {pattern} {
    incr ::tally(edits)
    if {[call eco {*}[eval list $pattern]] ne 1} {
        return [expect_checksum [lindex $::history end 1] "the refused edit"]
    }
    maybe_report
    if {![call eco place_all] || ![call eco legalize]} {
        return [undo_to end]
    }
    incr ::tally(legalized)
    if {[check_design] ne ""} {
        error "the legalized design has faults: [check_design]"
    }
    remember
}

proc run_spell {edits} {
    set start [expr {[llength $::history] - 1}]
    for {set n 0} {$n < $::EDITS_PER_SPELL} {incr n} {
        try_edit [one_of $edits]
        maybe_report
        expect_current_slacks
        if {[percent 15]} {
            undo_to [expr {max($start, [llength $::history] - 2 - [below 4])}]
        }
    }
    return $start
}

proc load_circuit {circuit} {
    new_project $circuit
    if {$circuit eq "$::here/mixed.blif"} {
        call set_assignment -to u PARTITION default
    }
    call run_fit
    call load_package eco
    call eco load_design
}

start_run $seed
load_circuit [expr {$circuit eq "" ? "$here/mixed.blif" : $circuit}]
set device_tiles [device_tiles]
# The equivalence checker does not know memories and other hard blocks.
set is_provable [expr {![string match *.subckt* [read_file design.blif]]}]
array set tally {edits 0 legalized 0 reports 0 undos 0 slacks 0 proofs 0}
remember

while {$tally(edits) < $wanted_edits} {
    run_spell $KEEPING_EDITS
    if {$is_provable && [incr tally(proofs)] && ![same_logic design.blif]} {
        error "the logic has changed"
    }
    undo_to [run_spell [concat $KEEPING_EDITS $CHANGING_EDITS $CHANGING_EDITS]]
    if {[percent 25]} {
        undo_to [below [llength $history]]
    }
}
undo_to 0
# Undone, the edits still count as changes that a commit would store.
call delete_fitter_netlist
puts [format "survived %d edits: %d legalized, %d reports, %d undos, %d slacks compared, %d proofs" \
    {*}[lmap kind {edits legalized reports undos slacks proofs} {set tally($kind)}]]
