# Two changes to a fitted design. The first is taken back, the second is stored.
#
#     vormlin_fit -t examples/eco_with_undo.tcl

set here [file dirname [file normalize [info script]]]

# A folder and a project of its own, so that no other example replaces what this one leaves.
file mkdir eco_with_undo
cd eco_with_undo

project_new eco_with_undo -blif [file join $here crc8.blif]
read_sdc [file join $here crc8.sdc]
capture_messages run_fit

load_package eco
eco_load_design
set checkpoint [get_eco_checkpoint]
set fitted [design_checksum]

puts "Shorten the delay line by a cycle. Only the new connection is routed."
make_connection -from {delay[1]} -to echo -port D
puts "Worst slack: setup [worst_slack setup] ps, hold [worst_slack hold] ps"

puts "Take that back."
restore_eco_checkpoint $checkpoint
if {[design_checksum] ne $fitted} {
    error "The undo left a trace"
}

puts "Invert `match`, which is [get_lutmask_equation -name match]."
modify_lutmask -to match -eqn {A | B | C | D | !E}
eco_commit_design
project_close
