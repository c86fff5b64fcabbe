# Hooks scripts onto the commands that the libraries evaluate, switches projects while edits are pending, and types
# Ctrl-C into a shell while its commands run. The libraries must reach their own commands all the same, a refused
# switch must keep the edits, and a cancelled command must leave the session with the design as it was before it.
#
#     vormlin_fit -t random_sessions.tcl SEED ROUNDS        (in an empty directory)

set here [file dirname [file normalize [info script]]]
source $here/chance.tcl
source $here/../support/terminal.tcl
lassign $argv seed wanted_rounds
set vormlin_fit [file readlink /proc/[pid]/exe]

set REFUSAL "The loaded design has changes: commit them, or drop them with delete_fitter_netlist"
set EQUATIONS {{A | B} {A & !B} {!A} {A ^ B ^ C} {A | B | C | D | !E}}
# What the libraries evaluate when they fit, load and commit, by the command of the script that makes them.
set EVALUATED {load_package eco post_message create_fitter_netlist commit_fitter_netlist create_timing_summary
    report_timing eco_load_design_internal eco_commit_design_internal ::vormlin::eco_advanced::eco}
set PACKAGES {eco eco_advanced}
# Every command that replaces the loaded design, or the project.
set REPLACING {project_close {project_open p} {project_new q -blif crc8.blif} run_fit {create_fitter_netlist -stage place}
    {fitx_load_stage -stage plan} {eco recompile_flow} {eco rapid_recompile_fitter_flow} {rr pre_check}}

proc typed {keys} {
    puts $::record "# typed: [string map {\r \\r \x03 ^C} $keys]"
}

proc make_project {} {
    call file copy $::here/../../examples/crc8.blif crc8.blif
    call project_new p -blif crc8.blif
    call run_fit
    set ::fitted [call design_checksum]
    call project_close
    call file copy p.vormlin pristine
}

proc fresh_project {} {
    catch {call delete_fitter_netlist}
    catch {call project_close}
    call file delete -force p.vormlin q.vormlin
    call file copy pristine p.vormlin
    call project_open p
}

proc edit {} {
    capture_messages {call modify_lutmask -to match -eqn [one_of $::EQUATIONS]}
}

# Hooks that fail, renames, redefinitions and deleted namespaces, each with what takes it back. Like a user's, a hook
# may name what is not there.
proc add_hook {} {
    set name [one_of $::EVALUATED]
    set fail {apply {args {error "a script's hook"}}}
    switch [below 4] {
        0 {
            set when [one_of {enter leave}]
            catch {call trace add execution $name $when $fail}
            return [list catch [list trace remove execution $name $when $fail]]
        }
        1 {
            set aside ::aside[below 1000000]
            catch {call rename $name $aside}
            return [list catch [list rename $aside $name]]
        }
        2 {
            set aside ::aside[below 1000000]
            catch {call rename $name $aside}
            # A deleted namespace takes no proc.
            catch {call proc $name args {error "a script's command"}}
            return [list catch "catch {rename $name {}}; rename $aside $name"]
        }
        3 {
            set package [one_of $::PACKAGES]
            catch {call namespace delete ::vormlin::$package}
            return [list catch "package forget ::vormlin::$package; load_package $package"]
        }
    }
}

proc expect_no_hook_reached {words} {
    if {[catch {capture_messages {call {*}$words}} answer] && [string match "*a script's*" $answer]} {
        error "$words reached a script's hook: $answer"
    }
}

proc hooks_round {} {
    fresh_project
    call load_package eco_advanced
    set undos [lmap - [lrepeat [expr {1 + [below 3]}] -] {add_hook}]
    # The script's own calls may fail where it deleted what they name.
    expect_no_hook_reached run_fit
    expect_no_hook_reached eco_load_design
    expect_no_hook_reached [list modify_lutmask -to match -eqn [one_of $::EQUATIONS]]
    expect_no_hook_reached eco_commit_design
    catch {call delete_fitter_netlist}
    foreach undo [lreverse $undos] {
        call {*}$undo
    }
    # A command that was renamed and then lost with its namespace cannot be taken back: the packages load again whole.
    foreach package $::PACKAGES {
        catch {call namespace delete ::vormlin::$package}
        call package forget ::vormlin::$package
        call load_package $package
    }
    if {[llength [call check_design]] != 0} {
        error "the design that was fitted and edited under hooks has faults"
    }
}

proc switch_round {} {
    fresh_project
    call load_package eco
    call load_package eco_advanced
    call load_package fitx
    call load_package rapid_recompile
    call eco_load_design
    edit
    set edited [call design_checksum]
    set switch [one_of $::REPLACING]
    if {![catch {call {*}$switch} answer] || $answer ne $::REFUSAL} {
        error "$switch with edits pending answered: $answer"
    }
    if {[call design_checksum] ne $edited || [glob -nocomplain q.*] ne ""} {
        error "a refused $switch changed the design or made a project"
    }
    if {[percent 50]} {
        call eco_commit_design
        call project_close
        call project_open p
        call eco_load_design
        if {[call design_checksum] ne $edited} {
            error "the committed edit did not come back"
        }
    }
    call delete_fitter_netlist
    # Stagebench would take the fitter's engines away for the rest of the run, and a step of a recompile needs a design.
    if {![string match fitx_* $switch] && ![string match rr* $switch]} {
        call {*}$switch
    }
}

# Commands that run until a Ctrl-C stops them. Under the thread sanitizer a loop of plain Tcl never sees one.
proc busy_commands {} {
    set commands {{after 30000} {while 1 {}} {eco __internal_test_plc 100000000} {while 1 {design_checksum}}}
    if {[is_under_thread_sanitizer]} {
        return [lsearch -all -inline -not -exact $commands {while 1 {}}]
    }
    return $commands
}

# A shell of its own: this process lets go of the project first, since the shell locks it. A round that fails ends the
# shell, which would otherwise run on after this process.
proc interrupt_round {} {
    fresh_project
    call project_close
    typed "vormlin_fit -s"
    start_shell
    try {
        interrupt_commands
    } finally {
        end_shell
    }
}

proc interrupt_commands {} {
    foreach command {{project_open p} {load_package eco_advanced} eco_load_design} {
        typed $command
        type "$command\r"
    }
    typed "modify_lutmask"
    type "modify_lutmask -to match -eqn {[one_of $::EQUATIONS]}\r"
    set edited [answer_of design_checksum]
    for {set left [expr {1 + [below 3]}]} {$left > 0} {incr left -1} {
        set command [one_of [busy_commands]]
        set delay [expr {50 + [below 1500]}]
        typed "$command, Ctrl-C after $delay ms"
        set said [interrupt $command $delay]
        if {$said ne "Error: Interrupted by Ctrl-C" || [answer_of design_checksum] ne $edited} {
            error "a cancelled \"$command\" answered \"$said\", or left the design changed"
        }
    }
    if {[percent 50]} {
        interrupt_update_twice
    } else {
        interrupt_a_fit
    }
}

# Reading a source, project_update comes to no point where it may stop.
proc interrupt_update_twice {} {
    typed "project_update of a large source, Ctrl-C twice"
    if {![file exists large.blif]} {
        write_file large.blif [tangle_design 60000]
    }
    typed pid
    lassign [interrupt_twice [answer_of pid] {project_update -blif large.blif}] ending rest
    if {$ending ne "ended" ||
        ![regexp {Warning: Interrupted again, so the shell ends, and drops the changes to \d+ node} $rest] ||
        [end_status] != 130} {
        error "a second Ctrl-C did not end the shell as it should: $rest"
    }
    call project_open p
    if {[call design_checksum] ne $::fitted} {
        error "the shell that ended dropped its edits into the project"
    }
}

proc interrupt_a_fit {} {
    typed "run_fit again and again, Ctrl-C"
    type "delete_fitter_netlist\r"
    set said [interrupt {while 1 {run_fit}} [expr {50 + [below 1500]}]]
    type "eco_load_design\r"
    if {$said ne "Error: Interrupted by Ctrl-C" || [answer_of design_checksum] ne $::fitted ||
        [answer_of {llength [check_design]}] != 0} {
        error "a fit cancelled by Ctrl-C answered \"$said\", or left another design"
    }
    type "exit\r" "exit"
    if {[end_status] != 0} {
        error "the shell did not leave"
    }
}

start_run $seed
make_project
set kinds [dict create hooks_round 3 switch_round 3]
if {[llength [auto_execok script]]} {
    dict set kinds interrupt_round 2
}
# Each kind comes once before any comes again.
set deck [dict keys $kinds]
for {set round 0} {$round < $wanted_rounds} {incr round} {
    if {$deck ne ""} {
        set kind [one_of $deck]
        set deck [lsearch -all -inline -not -exact $deck $kind]
    } else {
        set kind [weighted $kinds]
    }
    puts $::record "# round [expr {$round + 1}]: $kind"
    $kind
}
catch {call delete_fitter_netlist}
puts "survived $wanted_rounds rounds of hooks, switches and interrupts"
