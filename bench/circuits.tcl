# Times and checks every BLIF file of a folder, and prints one table. Fails if a measurement fails or a result is wrong.
#
#     vormlin_fit -t bench/circuits.tcl FOLDER [CORE]

set here [file dirname [file normalize [info script]]]
set vormlin_fit [file readlink /proc/[pid]/exe]
set GENERATED_CELLS {10000 30000 100000}
# What is measured of the generated designs beside their fit, whose cost grows with the design.
set GENERATED_MEASUREMENTS {hold failing_route recompile}
# Every measurement runs on one core, as the peer's does: the one given, or else core 0.
set core [expr {[llength $argv] > 1 ? [lindex $argv 1] : 0}]
if {![string is digit -strict $core]} {
    error "The core is a number, not \"$core\""
}
set ONE_CORE [expr {[auto_execok taskset] ne "" ? [list taskset --cpu-list $core] : {}}]

# For each script its heading, the host's options, and the rows: key, format and label.
set MEASUREMENTS {
    fit {Whole fit, one core} {} {
        luts %d LUTs
        registers %d Registers
        seconds %.2f {Seconds, from reading to storing}
        place_seconds %.2f {  of them placing}
        route_seconds %.2f {  of them routing}
        mebibytes %d {Peak memory, MiB}
        wire %d {Wire, tile lengths}
        verdict %s {Legal and equal}
        edit_milliseconds %.2f {ECO: move, legalize, slack, ms}
        edits_per_fit %.0f {  such edits in the time of a fit}
        first_edit_ratio %.0f {  first of the session / median kept}
        late_edit_ratio %.2f {  last 100 kept / first 100, medians}
        failed_edits %d {  unroutable, undone}
        failed_milliseconds %.1f {  each of those, ms}
        undo_milliseconds %.2f {  undoing one, ms}
        update_edit_ratio %.2f {  with eco update_timing / without}
        edit_verdict %s {  legal, equal and undone}
        constraint_read_ratio %.3f {SDC: first get_ports, reading / fit}
        get_ports_ratio %.4f {  get_ports again / fit}
        create_clock_ratio %.4f {  create_clock / fit}
        input_delay_ratio %.4f {  set_input_delay / fit}
        sdc_in_all_ratio %.3f {  --sdc: time in all / wall}
    }
    peer {Open peer tool on its own device, one core} {} {
        seconds %.2f {Seconds, placing and routing}
        mebibytes %d {Peak memory, MiB}
        fit_ratio %.2f {  our whole fit / peer}
        place_route_ratio %.2f {  our placing and routing / peer}
        memory_ratio %.2f {  our memory / peer}
    }
    hold {Hold repair} {} {
        before %s {Hold before, ps (failing)}
        after %s {Hold after, ps (failing)}
        setup %d {Setup after, ps}
        wire_added %d {Wire added}
        seconds %.2f Seconds
        route_ratio %.2f {  / route stage}
        verdict %s {Met, legal and equal}
    }
    retiming {Retiming: least period} {} {
        plain %d {Routed without retiming, ps}
        early %d {Routed after early retiming, ps}
        retimed %d {After the retime stage, ps}
        final %d {After finalize, ps}
        seconds %.2f {Seconds of the retime stage}
        verdict %s {Legal and equal}
    }
    failing_route {A fit from the command line on 3 tracks} {} {
        routed %s Routed
        seconds %.2f {Seconds, start to end}
        fit_ratio %.1f {  / fit with the default tracks}
        in_time_verdict %s {  within 3 x that fit, or it + 1 s}
        silence %.1f {  longest wait for a line, s}
        verdict %s {  failure names the default tracks, report kept}
        in_all_ratio %.3f {Default fit from the command line: time in all / wall}
    }
    recompile {Recompile after a change of ten LUTs} {} {
        load_seconds %.2f {Seconds loading, before it}
        seconds %.2f {Seconds, from loaded to stored}
        fit_ratio %.2f {  / full fit}
        diffing_seconds %.3f {  of them diffing}
        placing_and_routing_seconds %.3f {  placing and routing}
        timing_seconds %.3f {  timing}
        checking_seconds %.3f {  checking}
        storing_seconds %.3f {  storing}
        verdict %s {Legal and equal}
    }
    stagebench stagebench {--set fitx_debug=on} {
        size %s Device
        place_seconds %.2f {Seconds placing}
        route_seconds %.2f {Seconds routing}
        route_ratio %.1f {  / route stage of the whole fit}
        peer_ratio %.2f {  / peer's placing and routing}
        iterations %d {Routing iterations}
        wire_tile_lengths %d {Wire, tile lengths}
        mebibytes %d {Peak memory, MiB}
        verdict %s {Legal and equal}
    }
    stagebench_route {stagebench's router on the whole fit's placement} {--set fitx_debug=on} {
        route_seconds %.2f {Seconds routing}
        route_ratio %.1f {  / route stage of the whole fit}
        iterations %d {Routing iterations}
        wire_tile_lengths %d {Wire, tile lengths}
        wire_ratio %.2f {  / wire of the whole fit}
        mebibytes %d {Peak memory, MiB}
        verdict %s {Legal and equal}
    }
}

# Answers the figures that a script prints. If it fails, says why and answers a verdict alone.
proc measure {script options argument} {
    puts stderr "$script [file tail $argument]"
    set folder [file join $script [file tail $argument]]
    file mkdir $folder
    set home [pwd]
    cd $folder
    try {
        lindex [split [exec {*}$::ONE_CORE $::vormlin_fit {*}$options -t [file join $::here $script.tcl] $argument 2>@1] \n] end
    } on error output {
        puts stderr [join [lrange [split $output \n] end-9 end] \n]
        dict create verdict FAILED
    } finally {
        cd $home
    }
}

# The time and memory of an open place-and-route tool for a circuit that the folder holds its netlist of, beside ours.
# Nothing for the others, and nothing, with a word why, where the peer cannot run.
proc measure_peer {folder name fit} {
    set tool [file join [file dirname $folder] tools peer-time]
    if {![file executable $tool] || ![file exists [file join $folder peer $name.json.gz]]} {
        return {}
    }
    puts stderr "peer $name"
    if {[catch {exec {*}$::ONE_CORE $tool $name 2>@1} output] || [scan [lindex [split $output \n] end] "%f %d" seconds kibibytes] != 2} {
        puts stderr "peer $name skipped: [lindex [split $output \n] end]"
        return {}
    }
    set mebibytes [expr {$kibibytes / 1024.0}]
    dict create seconds $seconds mebibytes [expr {round($mebibytes)}] \
        fit_ratio [expr {[dict get $fit seconds] / $seconds}] \
        place_route_ratio [expr {([dict get $fit place_seconds] + [dict get $fit route_seconds]) / $seconds}] \
        memory_ratio [expr {[dict get $fit mebibytes] / $mebibytes}]
}

proc print_table {rows} {
    set widths [lrepeat [llength [lindex $rows 0]] 0]
    foreach row $rows {
        set widths [lmap width $widths cell $row {expr {max($width, [string length $cell])}}]
    }
    foreach row $rows {
        set cells [lmap width [lrange $widths 1 end] cell [lrange $row 1 end] {format %*s $width $cell}]
        puts [string trimright [join [list [format %-*s [lindex $widths 0] [lindex $row 0]] {*}$cells] "  "]]
    }
}

set files [lmap file [glob -nocomplain -directory [lindex $argv 0] *.blif] {list [file size $file] $file}]
if {$files eq ""} {
    error "There is no BLIF file in \"[lindex $argv 0]\""
}
set folder [file normalize [lindex $argv 0]]
foreach entry [lsort -integer -index 0 $files] {
    set file [file normalize [lindex $entry 1]]
    set name [file rootname [file tail $file]]
    foreach {script - options -} $MEASUREMENTS {
        if {$script eq "peer"} {
            set fit [dict get $results $name fit]
            dict set results $name peer [expr {[dict exists $fit seconds] ? [measure_peer $folder $name $fit] : {}}]
        } else {
            dict set results $name $script [measure $script $options $file]
        }
    }
    # stagebench's router beside the host's and the peer's, in the same run. On the whole fit's placement both routers
    # have the same connections to make, so their wire compares too.
    set fit [dict get $results $name fit]
    set peer [dict get $results $name peer]
    foreach script {stagebench stagebench_route} {
        set bench [dict get $results $name $script]
        if {![dict exists $bench route_seconds]} {
            continue
        }
        if {[dict exists $fit route_seconds] && [dict get $fit route_seconds] > 0} {
            dict set results $name $script route_ratio \
                [expr {[dict get $bench route_seconds] / [dict get $fit route_seconds]}]
        }
        if {$script eq "stagebench_route" && [dict exists $fit wire] && [dict get $fit wire] > 0} {
            dict set results $name $script wire_ratio \
                [expr {double([dict get $bench wire_tile_lengths]) / [dict get $fit wire]}]
        }
        if {$script eq "stagebench" && [dict exists $peer seconds]} {
            dict set results $name $script peer_ratio [expr {[dict get $bench route_seconds] / [dict get $peer seconds]}]
        }
    }
}
foreach cells $GENERATED_CELLS {
    set name gen[expr {$cells / 1000}]k
    dict set results $name fit [measure scale {} $cells]
    # Under its own name, so that each size has folders of its own.
    set blif [file normalize generated/$name.blif]
    if {![file exists [file join scale $cells torus.blif]]} {
        continue
    }
    file mkdir generated
    file copy -force [file join scale $cells torus.blif] $blif
    foreach script $GENERATED_MEASUREMENTS {
        dict set results $name $script [measure $script {} $blif]
    }
}

set is_sound 1
set rows [list [list {} {*}[dict keys $results]]]
foreach {script heading - figures} $MEASUREMENTS {
    lappend rows [list $heading]
    foreach {key format label} $figures {
        lappend rows [list "  $label" {*}[lmap result [dict values $results] {
            # A design without registers has neither hold nor a Registers row in its summary.
            if {[dict exists $result $script $key] && [dict get $result $script $key] ne ""} {
                set value [dict get $result $script $key]
                set is_sound [expr {$is_sound && (![string match *verdict $key] || $value eq "yes")}]
                format $format $value
            } else {
                string cat -
            }
        }]]
    }
}
print_table $rows
exit [expr {!$is_sound}]
