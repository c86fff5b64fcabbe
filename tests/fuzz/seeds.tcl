# Writes the fuzzers' first inputs into the folders blif, snapshot, project, init_file and sdc of the working directory.

set tests [file dirname [file dirname [file normalize [info script]]]]
file mkdir blif snapshot project init_file sdc

proc write_seed {name content} {
    set channel [open $name wb]
    puts -nonewline $channel $content
    close $channel
}

# The first byte of an init file chooses the reader: an even one MIF, an odd one HEX.
write_seed init_file/words.mif "0WIDTH=8;\nDEPTH=16;\nADDRESS_RADIX=HEX;\nDATA_RADIX=BIN;\n-- a comment\nCONTENT BEGIN\n\
    0 : 00000001 00000011;\n\[2..7\] : 10101010;\n% another %\nF : 11111111;\nEND;\n"
write_seed init_file/signed.mif "0WIDTH=6; DEPTH=4; DATA_RADIX=DEC;\nCONTENT BEGIN 0 : -1 5 -32 31; END;\n"
write_seed init_file/words.hex "1:0100000055AA\n:02000100AA55FE\n:020000020010EC\n:0100000033CC\n:00000001FF\n"
file copy -force $tests/../examples/crc8.sdc sdc
write_seed sdc/all.sdc {create_clock -name fast -period 2.5 [get_ports clk]
set_clock_latency -source 0.2 fast
set_clock_uncertainty -setup 0.1 [get_clocks fast]
set_input_delay -clock fast 0.4 [all_inputs]
set_output_delay -clock fast -min 0.1 [get_ports {q y}]
set_false_path -from [get_ports en] -to [get_ports y]
set_min_delay -from [get_ports a*] 0.3
foreach port [all_outputs] {set_output_delay -clock fast 0.2 $port}
}
file copy -force $tests/robustness/mixed.blif $tests/../examples/crc8.blif blif

project_new p -blif blif/mixed.blif -size 10x8 -tracks 16
set_assignment -to u PARTITION default
set_assignment -to g REGION {X1 Y1 X6 Y6}
foreach {stage snapshot} {plan planned finalize final} {
    run_fit -to $stage
    file copy -force p.vormlin/$snapshot.snapshot snapshot
}
write_blif blif/flat.blif
create_clock -name fast -period 2.5 [get_ports clk]
set_input_delay -clock fast 0.4 [get_ports a]
set_false_path -from [get_ports b] -to [get_ports y]
project_close
file copy -force p.vormlin/project project
file delete -force {*}[glob -nocomplain p.* p_*]
