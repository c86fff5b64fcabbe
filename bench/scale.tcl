# A whole fit of a generated design, to show how time and memory grow.
#
#     vormlin_fit -t bench/scale.tcl CELLS

source [file join [file dirname [info script]] support.tcl]
lassign $argv cells

# A torus of stages, each three LUTs and a register. A stage reads registers near its own, as real logic mostly does.
proc write_torus {name cells} {
    set side [expr {round(sqrt($cells / 4.0))}]
    set channel [open $name w]
    puts $channel ".model torus\n.inputs clk in\n.outputs out\n.names q0_0 out\n1 1"
    expr {srand(1)}
    for {set x 0} {$x < $side} {incr x} {
        for {set y 0} {$y < $side} {incr y} {
            set near [lmap {dx dy} {1 0 0 1 -1 0 0 -1 2 1 -1 2} {
                set reach [expr {rand() < 0.1 ? 3 : 1}]
                string cat q [expr {($x + $reach * $dx) % $side}] _ [expr {($y + $reach * $dy) % $side}]
            }]
            set at ${x}_$y
            puts $channel ".names [lrange $near 0 2] a$at\n10- 1\n0-1 1"
            puts $channel ".names [lrange $near 3 5] b$at\n11- 1\n-00 1"
            puts $channel ".names a$at b$at [expr {$x + $y == 0 ? "in" : "q$at"}] d$at\n100 1\n010 1\n001 1\n111 1"
            puts $channel ".latch d$at q$at re clk 0"
        }
    }
    puts $channel .end
    close $channel
    return $name
}

# The clock that the fit would have without constraints, so that the fit with them is the same.
set sdc [write_file torus.sdc "create_clock -name clk -period 10 \[get_ports clk\]\nset_input_delay -clock clk 0 in\n"]

# The constraint commands on a project of their own, each one's seconds. The first reads the design.
proc time_constraints {blif} {
    project_new constraints -blif $blif
    foreach {key command} {
        read {get_ports clk}
        get_ports {get_ports clk}
        create_clock {create_clock -name clk -period 10 [get_ports clk]}
        input_delay {set_input_delay -clock clk 0 [get_ports in]}
    } {
        dict set seconds $key [seconds_of [list uplevel #0 $command]]
    }
    project_close
    return $seconds
}

# A fit from the command line with the constraints: its summary's time in all beside the wall time of the process.
proc in_all_of_command_line {blif sdc} {
    file mkdir command_line
    cd command_line
    set start [clock microseconds]
    set output [exec $::vormlin_fit $blif --sdc $sdc 2>@1]
    set wall [expr {([clock microseconds] - $start) / 1e6}]
    cd ..
    regexp {Time, in all +([\d.]+) s} $output - in_all
    expr {$in_all / $wall}
}

set blif [write_torus torus.blif $cells]
set vormlin_fit [file readlink /proc/[pid]/exe]
set constraints [time_constraints $blif]
set seconds [seconds_of {
    project_new scale -blif $blif
    run_fit
}]
set figures [dict create seconds $seconds mebibytes [peak_mebibytes] luts [summary_number LUTs] \
    registers [summary_number Registers] wire [summary_number {Wire use}] \
    place_seconds [summary_number {Time, place}] route_seconds [summary_number {Time, route}] verdict [verdict $blif]]
# Moves at the size of a real design, with and without an explicit timing update.
load_package eco
capture_messages {eco load_design}
set update_edit_ratio [update_edit_ratio [luts_of $blif] 100]
if {$update_edit_ratio ne ""} {
    dict set figures update_edit_ratio $update_edit_ratio
}
delete_fitter_netlist
foreach {key figure} {read constraint_read_ratio get_ports get_ports_ratio create_clock create_clock_ratio
                      input_delay input_delay_ratio} {
    dict set figures $figure [expr {[dict get $constraints $key] / $seconds}]
}
project_close
dict set figures sdc_in_all_ratio [in_all_of_command_line [file normalize $blif] [file normalize $sdc]]
puts $figures
