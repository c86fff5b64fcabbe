# Writes the fuzzers' first inputs into the folders blif and snapshot of the working directory.

set tests [file dirname [file dirname [file normalize [info script]]]]
file mkdir blif snapshot
file copy -force $tests/robustness/mixed.blif $tests/../examples/crc8.blif blif

project_new p -blif blif/mixed.blif -size 10x8 -tracks 16
set_assignment -to u PARTITION default
set_assignment -to g REGION {X1 Y1 X6 Y6}
foreach {stage snapshot} {plan planned finalize final} {
    run_fit -to $stage
    file copy -force p.vormlin/$snapshot.snapshot snapshot
}
write_blif blif/flat.blif
project_close
file delete -force {*}[glob -nocomplain p.* p_*]
