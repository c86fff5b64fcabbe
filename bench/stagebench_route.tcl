# Routes one circuit with stagebench's router on the placement of the whole fit, which is the same in every run, so that
# both routers are measured on one placement. Prints a Tcl dictionary:
#
#     vormlin_fit --set fitx_debug=on -t bench/stagebench_route.tcl FILE.blif

source [file join [file dirname [info script]] support.tcl]
lassign $argv blif

capture_messages {
    project_new stagebench -blif $blif
    run_fit -to place
    load_package fitx
    fitx_load_stage -stage route
    set result [route_with_stagebench]
}
dict set result mebibytes [peak_mebibytes]
dict set result verdict [verdict $blif]
puts $result
