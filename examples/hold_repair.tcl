# Hold repair by itself: route a design, look at its hold violations, and let finalize repair them.
#
#     vormlin_fit -t examples/hold_repair.tcl

set here [file dirname [file normalize [info script]]]

# A folder and a project of its own, so that no other example replaces what this one leaves.
file mkdir hold_repair
cd hold_repair

project_new hold_repair -blif [file join $here crc8.blif]
read_sdc [file join $here crc8.sdc]

# The first routing aims at setup alone.
capture_messages {run_fit -to retime}
puts "After routing: hold slack [worst_slack hold] ps, setup slack [worst_slack setup] ps"

# Finalize gives the short connections minimum delays, and routes them again.
capture_messages {run_fit -from finalize}
puts "After repair:  hold slack [worst_slack hold] ps, setup slack [worst_slack setup] ps"

if {[worst_slack hold] < 0 || [check_design] ne ""} {
    error "The design is not finished"
}
project_close
