# Files, errors and child processes for test scripts.

# Writes a file and answers its name.
proc write_file {name content} {
    set channel [open $name w]
    puts -nonewline $channel $content
    close $channel
    return $name
}

proc read_file {name} {
    set channel [open $name]
    try {read $channel} finally {close $channel}
}

# Runs vormlin_fit in a process of its own. Answers its exit status and all that it printed.
proc run_host {args} {
    try {
        exec $::vormlin_fit {*}$args >& host_output.txt
        set status 0
    } trap CHILDSTATUS {- options} {
        set status [lindex [dict get $options -errorcode] end]
    }
    list $status [string trimright [read_file host_output.txt] \n]
}

# What runs a plain program, such as tclsh, that loads this build's libraries: `env` with the sanitizer's runtime first,
# as the runtime must be the first library of a process, and without leak checks, as the program's own leaks are not
# ours.
proc plain_program_env {} {
    set runtime [lindex [regexp -inline {\S*/lib[at]san\.so\S*} [read_file /proc/self/maps]] 0]
    list env LD_PRELOAD=$runtime ASAN_OPTIONS=detect_leaks=0
}

# The same for a script, with options such as --set before it.
proc run_script {script args} {
    run_host {*}$args -t [write_file script.tcl $script]
}

# The message of the error that the script raises.
proc error_of {script} {
    capture_messages {set failed [catch {uplevel 1 $script} message]}
    expr {$failed ? $message : "no error"}
}
