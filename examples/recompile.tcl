# Changes the source of a fitted design, and places and routes only what differs:
#
#     vormlin_fit -t examples/recompile.tcl

set here [file dirname [file normalize [info script]]]

# A folder and a project of its own, so that no other example replaces what this one leaves.
file mkdir recompile
cd recompile

set original [file join $here crc8.blif]

project_new recompile -blif $original
run_fit

# The output `match` is inverted.
set channel [open $original]
set text [string map {"00001 1" "00001 0"} [read $channel]]
close $channel
set channel [open changed.blif w]
puts -nonewline $channel $text
close $channel
project_update -blif changed.blif

load_package eco
if {![eco recompile_flow]} {
    error "The change takes a full fit"
}
puts "Recompiled and stored; the checker finds [llength [check_design]] faults"
project_close
