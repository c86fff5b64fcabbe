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

# Runs a program in a process of its own, with these words and redirections. Answers its exit status and all that it
# printed.
proc run_program {args} {
    try {
        exec {*}$args >& host_output.txt
        set status 0
    } trap CHILDSTATUS {- options} {
        set status [lindex [dict get $options -errorcode] end]
    } trap CHILDKILLED {- options} {
        set status [lindex [dict get $options -errorcode] 2]
    }
    list $status [refuse_sanitizer_report [string trimright [read_file host_output.txt] \n]]
}

proc run_host {args} {
    run_program $::vormlin_fit {*}$args
}

# What the sanitizers print when they find a fault. A child that ends with the status that a test expects may have
# printed one, and the test may not look at the rest of what it printed.
set SANITIZER_REPORTS {{runtime error:} {ERROR: AddressSanitizer} {ERROR: LeakSanitizer} {WARNING: ThreadSanitizer}}

# Fails if a child printed a sanitizer's report, whatever its status. Answers what it printed.
proc refuse_sanitizer_report {printed} {
    foreach report $::SANITIZER_REPORTS {
        set at [string first $report $printed]
        if {$at >= 0} {
            error "a child process printed a sanitizer's report:\n[string range $printed [expr {max(0, $at - 300)}]\
                [expr {$at + 3000}]]"
        }
    }
    return $printed
}

# Starts vormlin_fit with these words in a child that this process talks to, and that may be killed. What the child
# prints on either stream comes on the channel, so that close_host sees a sanitizer's report in it.
proc open_host {args} {
    open [list | $::vormlin_fit {*}$args 2>@1] r+
}

# Reads lines from a child of open_host until one matches the regular expression; fails if the child ends first.
# Answers the line.
proc wait_for_line {child pattern} {
    while {[gets $child said] >= 0} {
        refuse_sanitizer_report $said
        if {[regexp -- $pattern $said]} {
            return $said
        }
    }
    error "the child ended before it printed a line that matches \"$pattern\""
}

# Reads what a child of open_host prints until it ends, fails if that holds a sanitizer's report, and closes it.
# Answers how it ended, its exit status or the signal that killed it, and what it printed.
proc close_host {child} {
    fconfigure $child -blocking 1
    set printed [read $child]
    try {
        close $child
        set ending 0
    } trap CHILDSTATUS {- options} {
        set ending [lindex [dict get $options -errorcode] end]
    } trap CHILDKILLED {- options} {
        set ending [lindex [dict get $options -errorcode] end-1]
    }
    list $ending [refuse_sanitizer_report $printed]
}

# The path of the sanitizer's runtime that this process runs under, if any.
proc sanitizer_runtime {} {
    lindex [regexp -inline {\S*/lib[at]san\.so\S*} [read_file /proc/self/maps]] 0
}

# The thread sanitizer holds a signal back until the thread calls a function that it watches, which a loop of plain
# Tcl never does: under it, such a loop never sees its Ctrl-C.
proc is_under_thread_sanitizer {} {
    string match */libtsan.so* [sanitizer_runtime]
}

# What runs a plain program, such as tclsh, that loads this build's libraries: `env` with the sanitizer's runtime first,
# as the runtime must be the first library of a process, and without leak checks, as the program's own leaks are not
# ours.
proc plain_program_env {} {
    list env LD_PRELOAD=[sanitizer_runtime] ASAN_OPTIONS=detect_leaks=0
}

# Ends a child process and all that it started, so that a test that fails midway leaves none of them running. It is
# stopped first, so that it starts nothing more while its children are found.
proc kill_process_tree {pid} {
    catch {exec kill -STOP $pid}
    foreach stat [glob -nocomplain -directory /proc {[0-9]*/stat}] {
        if {![catch {read_file $stat} line] && [regexp {.*\) \S+ (\d+)} $line - parent] && $parent == $pid} {
            kill_process_tree [file tail [file dirname $stat]]
        }
    }
    catch {exec kill -KILL $pid}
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
