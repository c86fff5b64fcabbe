# What `make run` shows: a fit with hold repair, and then an engineering change to the finished design.

set here [file dirname [file normalize [info script]]]

# A folder and a project of its own, so that no other example replaces what this one leaves.
file mkdir tour
cd tour

proc heading {text} {
    puts "\n=== $text"
}

proc show_design {} {
    set faults [check_design]
    puts "Worst slack: setup [worst_slack setup] ps, hold [worst_slack hold] ps"
    puts "The checker finds [llength $faults] faults; the design's checksum is [design_checksum]"
    if {[llength $faults] > 0} {
        error [join $faults \n]
    }
}

heading "Fit a CRC-8 whose clock reaches two registers late"
project_new tour -blif [file join $here crc8.blif]
read_sdc [file join $here crc8.sdc]
run_fit
show_design

heading "Change it without a new fit: invert the output `match`"
load_package eco
eco_load_design
puts "It is [get_lutmask_equation -name match]"
modify_lutmask -to match -eqn {A | B | C | D | !E}
puts "It is now [get_lutmask_equation -name match]"
eco_commit_design
show_design

project_close
puts "\nThe project and its reports are in [pwd]"
