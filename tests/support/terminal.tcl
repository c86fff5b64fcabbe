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

# Cells whose inputs come from anywhere, so that routes cross the device, and reading a large one takes a while.
proc tangle_design {cells} {
    expr {srand(7)}
    for {set cell 0} {$cell < $cells} {incr cell} {
        set inputs [lmap _ {0 1 2 3} {string cat r [expr {int(rand() * $cells)}]}]
        append text ".names $inputs g$cell\n1-1- 1\n-1-1 1\n.latch g$cell r$cell re clk 0\n"
    }
    return ".model top\n.inputs clk\n.outputs r0\n$text.end\n"
}
