# Prints docs/commands.md from the tables that declare the commands. `make docs` runs it.

set PACKAGES {
    eco {ecoshell: changes to a fitted design}
    eco_advanced {ecoshell: the editor's own subcommands}
    fitter_utilities {ecoshell: questions about the device and the routing}
    fdrgn {netforge: steps of a fit}
    eco_fitter {netforge: steps that an ECO can run}
    fitx {stagebench}
}

# Help goes to standard output, so it has to be asked for in a process of its own.
proc output_of {script} {
    set channel [file tempfile name]
    puts $channel $script
    close $channel
    try {exec [file readlink /proc/[pid]/exe] -t $name} finally {file delete $name}
}

proc print_block {text} {
    regsub -all -line {^  -(h|help|long_help) .*\n?|^Info[^:]*: \t?} $text {} text
    puts "\n```text\n[string trimright $text]\n```"
}

proc print_commands {commands {setup {}}} {
    foreach command [lsort $commands] {
        puts "\n### [namespace tail $command]"
        print_block [output_of "$setup; $command -help"]
    }
}

proc host_commands {} {
    set plain [interp create]
    set of_tcl [$plain eval {info commands}]
    interp delete $plain
    lmap command [info commands ::*] {
        if {[namespace tail $command] in $of_tcl || [info procs $command] ne ""} continue
        set command
    }
}

puts "# Tcl commands\n\n`make docs` writes this page from the tables that declare the commands."
puts "Options may be shortened while they stay unique. Every command takes `-h`, `-help` and `-long_help`."
puts "\n## The host"
print_commands [host_commands]

foreach {name purpose} $PACKAGES {
    load_package $name
    puts "\n## Package $name\n\n$purpose. `load_package $name` makes these commands available."
    print_commands [info commands ::vormlin::${name}::*] "load_package $name"
    if {$name eq "eco_advanced"} {
        foreach topic {{} get_info} {
            puts "\n### [string trim "eco help $topic"]"
            print_block [capture_messages {eco help {*}$topic}]
        }
    }
}
