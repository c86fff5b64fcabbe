# The shell under a terminal, as a user types into it: `script` gives vormlin_fit a pseudo-terminal.

# Starts `vormlin_fit -s` on a terminal of its own, an xterm whatever runs the tests, with HOME in this directory.
# `script` starts it through a shell, which is in the terminal's foreground group too: a Ctrl-C would end a shell
# that waits for it, so the shell gives its place to the command. Once this process is gone, `script` would wait on for
# a shell that never reads its terminal, as in a loop: it ends with this process, and the terminal's hangup ends the
# shell.
proc start_shell {} {
    end_shell
    set saved [array get ::env HOME]
    lappend saved {*}[array get ::env TERM]
    set ::env(HOME) [file normalize home]
    set ::env(TERM) xterm
    file mkdir home
    set with_parent [expr {[llength [auto_execok setpriv]] ? {setpriv --pdeathsig KILL} : {}}]
    try {
        set ::shell [open |[list {*}$with_parent script -qefc "exec [list $::vormlin_fit] -s" /dev/null 2>@1] r+]
    } finally {
        unset ::env(HOME) ::env(TERM)
        array set ::env $saved
    }
    fconfigure $::shell -blocking 0 -buffering none -translation binary
    set ::screen ""
    wait_for "vormlin> "
}

# Reads what the shell shows until the text appears after the last wait; answers what came before it.
proc wait_for {text {seconds 60}} {
    set deadline [expr {[clock milliseconds] + 1000 * $seconds}]
    while {[set at [string first $text $::screen]] < 0} {
        if {[eof $::shell] || [clock milliseconds] > $deadline} {
            error "the shell did not show \"$text\"; it showed: $::screen"
        }
        refuse_sanitizer_report [append ::screen [read $::shell]]
        after 20
    }
    set shown [string range $::screen 0 [expr {$at - 1}]]
    set ::screen [string range $::screen [expr {$at + [string length $text]}] end]
    string map {\r ""} $shown
}

# Types the keys, and answers what the shell showed up to its next prompt.
proc type {keys {until "vormlin> "}} {
    puts -nonewline $::shell $keys
    wait_for $until
}

# Ends the shell and all that it started, if it still runs, as a case that failed midway leaves it. Each case that
# starts a shell ends with this, so that none runs on after the case, nor holds the output of the tests open. What the
# shell showed and no case read is looked at as well.
proc end_shell {} {
    if {[info exists ::shell] && $::shell in [chan names]} {
        kill_process_tree [pid $::shell]
        set unread [read $::shell]
        catch {close $::shell}
        refuse_sanitizer_report $unread
    }
}

# All that the shell shows until it ends, which must be within the time.
proc rest_of_shell {{seconds 60}} {
    set deadline [expr {[clock milliseconds] + 1000 * $seconds}]
    set rest ""
    while {![eof $::shell]} {
        if {[clock milliseconds] > $deadline} {
            error "the shell did not end; it showed: $rest"
        }
        append rest [read $::shell]
        after 20
    }
    refuse_sanitizer_report $rest
}

# Waits for the shell to end, and answers its exit status.
proc end_status {} {
    rest_of_shell
    fconfigure $::shell -blocking 1
    try {
        close $::shell
        set status 0
    } trap CHILDSTATUS {- options} {
        set status [lindex [dict get $options -errorcode] end]
    }
    return $status
}

# The last line that the shell answers to a command.
proc answer_of {command} {
    lindex [split [string trim [type "$command\r"]] \n] end
}

# Starts a command, and types Ctrl-C once it has run a while. Answers the last line shown up to the next prompt.
proc interrupt {command {milliseconds 500}} {
    puts -nonewline $::shell "$command\r"
    wait_for $command
    after $milliseconds
    lindex [split [string trim [type "\x03"]] \n] end
}

# Whether the process has yet to take the signal of this number. Two Ctrl-Cs that reach a process before it takes the
# first are one.
proc is_signal_pending {pid number} {
    set status [read_file /proc/$pid/status]
    set pending 0
    foreach field {SigPnd ShdPnd} {
        if {[regexp -line "^$field:\\s*(\[0-9a-f\]+)" $status - mask]} {
            set pending [expr {$pending | (("0x$mask" >> ($number - 1)) & 1)}]
        }
    }
    return $pending
}

# Types Ctrl-C, and waits until the terminal has shown it and the shell, whose process is `pid`, has taken it. The
# thread sanitizer takes a signal from the system at once but passes it on only at the next call that it watches, and
# two that it holds are one: under it, the shell is given a while more.
proc type_ctrl_c {pid} {
    puts -nonewline $::shell "\x03"
    set shown [wait_for "^C"]
    set deadline [expr {[clock milliseconds] + 60000}]
    while {[is_signal_pending $pid 2]} {
        if {[clock milliseconds] > $deadline} {
            error "the shell did not take the Ctrl-C"
        }
        after 1
    }
    if {[is_under_thread_sanitizer]} {
        after 500
    }
    return $shown
}

# Types a command that cannot stop, which begins by printing STARTED, and Ctrl-C twice while it runs, the second once
# the shell has taken the first. Answers whether the shell then "ended" or "stayed", and what it showed after the second
# Ctrl-C. Where the command had ended before the second came, as its note that Ctrl-C came too late shows first, it is
# typed again, so that what is judged never depends on how fast the machine is.
proc interrupt_twice {pid command {tries 5}} {
    for {set try 1} {$try <= $tries} {incr try} {
        puts -nonewline $::shell "puts \[string toupper started\]; $command\r"
        wait_for "STARTED\r"
        type_ctrl_c $pid
        puts -nonewline $::shell "\x03"
        set between [wait_for "^C"]
        set deadline [expr {[clock milliseconds] + 60000}]
        while {![eof $::shell] && [string first "vormlin> " $::screen] < 0} {
            if {[clock milliseconds] > $deadline} {
                error "the shell neither ended nor prompted; it showed: $::screen"
            }
            refuse_sanitizer_report [append ::screen [read $::shell]]
            after 20
        }
        if {[eof $::shell]} {
            return [list ended [string map {\r ""} $::screen]]
        }
        set shown [wait_for "vormlin> "]
        if {![string match "*came too late*" $between]} {
            return [list stayed $shown]
        }
    }
    error "the command ended before each of $tries second Ctrl-Cs"
}

# Cells whose inputs come from anywhere, so that routes cross the device, and reading a large one takes a while.
proc tangle_design {cells} {
    expr {srand(7)}
    for {set cell 0} {$cell < $cells} {incr cell} {
        set inputs [lmap _ {0 1 2 3} {string cat r [expr {int(rand() * $cells)}]}]
        append text ".names $inputs g$cell\n1-1- 1\n-1-1 1\n.latch g$cell r$cell re clk 0\n"
    }
    return ".model top\n.inputs clk\n.outputs r0\n$text.end\n"
}
