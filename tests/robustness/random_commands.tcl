# Calls every command and every `eco` subcommand with fitting, unfitting and hostile words, in every state of the
# process. Any answer will do, but the process must live, no word may be evaluated, and a call that answers failure
# must leave the design as it was.
#
#     vormlin_fit -t random_commands.tcl SEED CALLS        (in an empty directory)
#
# Short of memory, each call is made again and again with one request for memory refused, the first and then about
# every second, fourth, eighth and so on of those it makes, until one gets past them all: each call that a refusal
# reached fails for want of memory and changes nothing, or is refused as the call is with all it asks for, or does
# without the memory.
#
#     LD_PRELOAD=libfailing_allocations.so vormlin_fit -t random_commands.tcl SEED CALLS short_of_memory

set here [file dirname [file normalize [info script]]]
source $here/chance.tcl
source $here/command_catalog.tcl
lassign $argv seed wanted_calls mode
set is_short_of_memory [expr {$mode eq "short_of_memory"}]

set CALLS_PER_ROUND 60
set STATES {no_project 1 no_design 2 stage 1 eco 10 refit 1}
set STAGEBENCH_STATES {no_project 1 no_design 1 bench 6 eco 1}
# Calls that are mixed in while a design is edited, so that the others meet new, unplaced and deleted nodes.
set STIRS {
    {eco legalize} {eco legalize} {eco place_all} {eco undo} {eco undo [below 6]} {eco unplace_node [word node]}
    {eco remove_node [word node]} {eco disconnect [word iterm]} {eco connect [word oterm] [word iterm]}
    {eco add_node new [one_of {lut ff hipi vcc wirelut clk_pulse}]} {eco add_node new duplicate [word node]}
    {eco move_to_hipi [word node] [one_of {forward backward convert}]} {eco add_wirelut [word iterm] new}
    {modify_lutmask -to [one_of {g h lo hi}] -eqn [one_of {a&b a|b !a a^b}]}
    {make_connection -from [one_of {a b c g r}] -to [one_of {g h lo hi}] -port DATA[one_of {A B C}]}
    {{*}[one_of $::HISTORY_ENDERS]} {{*}[one_of $::HISTORY_ENDERS]}
}
# Edits that each make a change row, on cells of the circuit and on new ones.
set PILED_EDITS {
    {modify_lutmask -to [one_of {g h}] -eqn [one_of {a&b a|b !a a^b a&!b}]}
    {make_connection -from [one_of {a b c r}] -to [one_of {g h}] -port DATA[one_of {A B C}]}
    {eco add_node piled[below 1000000] [one_of {lut ff}]}
}
# Calls that end the undo history while the design stays loaded.
set HISTORY_ENDERS {
    {eco update_timing} {eco full_update_timing} {eco process_script edits.tcl} {eco run resynthesis}
    {eco run reroute,bypass_removal} {physical_synthesis -reroute} {eco set_snapshot final} {eco commit_design skip_write}
}
set CHANGE_TABLES {Node Connection LUT-mask {I/O Setting} Placement}
set RUNS_SCRIPTS {^(capture_messages|foreach_in_collection|read_sdc|eco process_script)}
# Commands that the libraries evaluate, which a script may wrap.
set EVALUATED {load_package eco post_message create_fitter_netlist commit_fitter_netlist create_timing_summary
    report_timing eco_load_design_internal}

set WORDS(hostile) [list {} { } {[exit]} {a[exit]} "\{" "\}" "a \{b" "\}; exit; \{" {"; exit; "} \\ a\\ {$nowhere} \
    %s%s%n {{0}{1}} * ? ( {[} - -- -nonsense | u| / : , ,, a: a/ a||b |a {g:DATAA[99999999999]} {g/DATAA[-1]} \n \0 \u00e9\u4e16 \
    [string repeat x 5000] [string repeat ( 5000] [string repeat ! 5000]A]
set WORDS(extreme) {-1 -2147483648 2147483647 2147483648 4294967295 4294967296 99999999999999999999 1e308 -1e308 nan inf
    0x 0xffffffffffffffffff 1.5}
set WORDS(file) {out.txt folder/out.txt . /dev/null /proc/nowhere/out.txt missing.txt design.blif design.sdc
    edits.tcl pipe /dev/zero a_folder again.tcl}
set WORDS(port) {DATAA DATAB DATAC DATAF DATAH D CLK ENA SCLR CLRN Q COMBOUT CIN COUT SUMOUT A C0 E INCLK OUTCLK WE
    RADDR[0] RADDR[13] PORTADATAIN DATAOUT AX[0] I O}
set WORDS(value) {on off true false setup hold A&B !A|(B^C) 0x8 0110 clk u p ff lut new new[1] u|new {(100, 200)} 8x8
    PARTITION LOCATION REGION default debug eco fitx final placed routed}
set WORDS(stage) {plan place route retime finalize}
set WORDS(clock) {clk fast gated}
set WORDS(check) {setup hold}
set WORDS(node) {g r r0 h two u|k u a y word small product fast gated total q[1] n[exit] new}
set WORDS(iterm) {g:DATAA r:D r:CLK}
set WORDS(oterm) {g r}
set WORDS(site) {FF_X3_Y4_N1}
set WORDS(algorithm) {resynthesis retiming reroute replace bypass_removal wirelut_removal skew_opt high_effort
    clear_tbff optimize_tbff reroute,bypass_removal clear_tbff,resynthesis}
# What a slip of the keyboard gives an argument that names something, by weight: names of nothing, numbers, nothing,
# and far too much. Such a call is refused, and changes nothing.
set JUNK [list {nothere x resynthsis a,b ,, {a b} no|such u|nothere g,nothere} 8 {-1 0 1 42 4294967296} 4 {{}} 3 \
    [list [string repeat x 1000000]] 1]
# The kinds of argument that are given junk as well.
set NAMING_KINDS {node iterm oterm file algorithm}

# The kinds of word that suit an option, by a pattern for its name.
set KINDS_BY_NAME {
    {file|blif|script|path|dir} file
    {stage} stage
    {port|term} port
    {loc|region|box} location
    {clock} clock
    {^-(w|d|src|dst)?[xyzi]\d?\M|levels|idx|speedgrade|rate|cid} small
    {id\M|<u?int>|count|num|period|delay|seed|tracks|_value|refclk|uncertainty} number
    {from|to|node|name|atom|src|dst|source|dest|target|object|pattern} node
}
# The same for the subcommands that get nowhere unless several words fit, by a pattern for the subcommand.
set KINDS_BY_SUBCOMMAND {
    {move_node|place_node|report_legal} {node location small small small}
    {place_ff} {node small small location small}
    {swap_|report_connections_src_dest} {node node}
    {\mconnect|move_port_map} {oterm iterm keyword}
    {add_node} {value keyword node}
    {add_wirelut} {iterm value location oterm}
    {rotate_} {iterm port keyword}
    {_budget|single_db|priority} {iterm number number keyword}
    {set_(pulse|powers|bypass)} {node small}
    {dump_lab|reroute_lab} {small small keyword}
    {report_connections_.*port} {node port}
    {_slack| slack} {check iterm}
    {delay|common_wire} {iterm iterm}
    {routing_(fan|dests)|describe_} {number}
    { at$} {keyword location}
    {^eco run$} {algorithm keyword}
    {^eco reduce$} {node}
    {process_s|dump_routing|debug_dump} {file}
}
set ANY_KIND {node 5 iterm 3 oterm 1 keyword 5 number 3 location 3 port 1 value 2 file 1}

proc number_below {limit} {
    if {[percent 12]} {
        return [one_of $::WORDS(extreme)]
    }
    below $limit
}

proc location {} {
    lassign [lmap - {x y x2 y2} {number_below 12}] x y x2 y2
    one_of [list X${x}Y$y X${x}Y$y "X$x Y$y" "X$x Y$y X$x2 Y$y2" X${x}_Y${y}_X${x2}_Y$y2 GID:[word number] \
        FF_X${x}_Y${y}_N$x2 [one_of $::WORDS(site)] unplaced]
}

proc word {kind} {
    switch $kind {
        any {word [weighted $::ANY_KIND]}
        odd {one_of $::WORDS([one_of {hostile hostile extreme}])}
        location location
        node - iterm - oterm {one_of [expr {[percent 75] ? $::focus($kind) : $::WORDS($kind)}]}
        small {number_below [one_of {2 10}]}
        number {number_below [one_of {3 12 300 20000 300000}]}
        keyword {one_of [expr {[percent 80] ? $::near_keywords : $::all_keywords}]}
        junk {one_of [weighted $::JUNK]}
        default {one_of $::WORDS($kind)}
    }
}

# Mostly a word of the kind.
proc word_for {kind} {
    set others [expr {$kind in $::NAMING_KINDS ? {odd 2 any 1 junk 3} : {odd 2 any 1}}]
    word [weighted [dict merge $others [list $kind 17]]]
}

proc value_for {flag placeholder} {
    if {![string match <* $placeholder] && [percent 90]} {
        return [one_of [split $placeholder |]]
    }
    dict for {pattern kind} $::KINDS_BY_NAME {
        if {[regexp -- $pattern "$flag $placeholder"]} {
            return [word_for $kind]
        }
    }
    word_for [one_of {any value}]
}

proc words_for_command {options} {
    set words {}
    set optional_share [one_of {10 30 60}]
    foreach option $options {
        lassign $option flag placeholder is_required
        if {[percent [expr {$is_required ? 96 : $optional_share}]]} {
            lappend words {*}$flag
            if {$placeholder ne ""} {
                lappend words [value_for $flag $placeholder]
            }
        }
    }
    while {[percent 4]} {
        set words [linsert $words [below [llength $words]] [word_for any]]
    }
    return $words
}

proc words_for_subcommand {subcommand} {
    # It makes as many moves as it is told to, even billions.
    if {$subcommand eq "eco __internal_test_plc"} {
        return [list [one_of [list [below 20] [word hostile]]]]
    }
    dict for {pattern kinds} $::KINDS_BY_SUBCOMMAND {
        if {[regexp -- $pattern $subcommand] && [percent 75]} {
            return [lmap kind [lrange $kinds 0 [one_of {1 2 end}]] {word_for $kind}]
        }
    }
    set count [weighted {0 2 1 8 2 10 3 5 4 2 5 1 6 1 8 1}]
    set words [list [word_for [one_of {node node iterm iterm oterm any any}]]]
    while {[llength $words] < $count} {
        lappend words [word_for [one_of {any keyword}]]
    }
    lrange $words 0 $count-1
}

# The targets come up in shuffled order, all of them before any comes again.
proc next_target {} {
    if {$::favourites ne "" && [percent 60]} {
        return [one_of $::favourites]
    }
    if {$::deck eq ""} {
        set ::deck [concat [dict keys $::commands] [dict keys $::subcommands]]
    }
    set at [below [llength $::deck]]
    set target [lindex $::deck $at]
    set ::deck [lreplace $::deck $at $at]
    return $target
}

proc next_call {} {
    if {[is_editing] && [percent 25]} {
        return [eval list [one_of $::STIRS]]
    }
    set target [next_target]
    if {[dict exists $::commands $target]} {
        return [list $target {*}[words_for_command [dict get $::commands $target]]]
    }
    set ::near_keywords [dict get $::subcommands $target]
    list {*}$target {*}[words_for_subcommand $target]
}

proc make_project {} {
    new_project $::here/mixed.blif
    call set_assignment -to u PARTITION [one_of {default default debug imported}]
    call create_clock -period [one_of {1.2 10}] clk
    call set_assignment ENABLE_INTERMEDIATE_SNAPSHOTS ON
    call run_fit
    call project_close
    call file copy p.vormlin pristine
    call write_file design.sdc "create_clock -period 2 clk"
    call write_file edits.tcl "make_connection -from a -to g -port DATAB"
    # No reader may wait on these for ever, nor take them whole.
    call exec mkfifo pipe
    call file mkdir a_folder
    # It runs itself until Tcl refuses to go deeper.
    call write_file again.tcl "if 1 {eco process_script again.tcl}"
}

# Fits with some of the commands that the libraries evaluate wrapped by procs that fail. The libraries must reach
# their own commands all the same.
proc fit_under_wrappers {} {
    set wrapped [lmap name $::EVALUATED {expr {[percent 40] ? $name : [continue]}}]
    foreach name $wrapped {
        call rename $name ::wrapped_$name
        call proc $name args [list error "a script's $name"]
    }
    set failed [catch {call capture_messages run_fit} answer]
    foreach name $wrapped {
        call rename $name {}
        call rename ::wrapped_$name $name
    }
    if {$failed && [string match "*a script's *" $answer]} {
        error "the fit reached a script's command: $answer"
    }
}

proc learn_names {} {
    call project_open p
    call eco load_design
    foreach id [eco get_info node_ids] {
        lappend ::WORDS(node) [eco get_info node_name $id]
        lappend ::WORDS(iterm) {*}[eco get_info iterms $id]
        lappend ::WORDS(oterm) {*}[eco get_info oterms $id]
        lappend ::WORDS(site) [eco get_info location_name $id]
    }
    if {[catch {call eco process_script again.tcl}] == 0} {
        error "a script that runs itself without end succeeded"
    }
}

# A round keeps to a few nodes, so that its calls bear on each other.
proc choose_focus {} {
    set ::focus(node) [list new {*}[lmap - {1 2 3} {one_of [lrange $::WORDS(node) 0 [one_of {15 50 end}]]}]]
    foreach {kind ports} {iterm {new:D new:DATAA new:CLK} oterm new} {
        set ::focus($kind) $ports
        foreach terminal $::WORDS($kind) {
            if {[lindex [split $terminal /] 0] in $::focus(node)} {
                lappend ::focus($kind) $terminal
            }
        }
    }
}

proc enter_state {state} {
    catch {call eco end_batch_mode}
    catch {call delete_fitter_netlist}
    catch {call project_close}
    call file delete -force p.vormlin
    call file copy pristine p.vormlin
    if {$state ne "no_project"} {
        call project_open p
    }
    switch $state {
        stage {catch {call create_fitter_netlist -stage [word stage]}}
        bench {catch {call fitx_load_stage -stage [word stage]}}
        eco {
            catch {call eco load_design}
            catch {call eco set_auto_legalize [one_of {on off}]}
        }
        refit fit_under_wrappers
    }
}

# Recorded as the calls are, since an ECO command gives what other commands changed a checkpoint of its own.
proc is_editing {} {
    call capture_messages {set ::is_refused [catch {eco check_design_loaded}]}
    expr {!$::is_refused}
}

# Calls that replace the loaded design as they begin, and leave none when they fail, each with the files that a
# failure of theirs must leave as they were: a fit stores the snapshot of each stage that it finishes, and keeps the
# final one of the last fit until it stores its own.
set REPLACES_DESIGN {^run_fit final.snapshot ^create_fitter_netlist * ^fitx_load_stage * {^eco[ _]load_design} *}

# What a call that fails must leave as it was: the design, where its undo history stands, and the files of the project.
proc state_of_design {words} {
    set kept *
    set replaces false
    dict for {pattern files} $::REPLACES_DESIGN {
        if {[regexp -- $pattern $words]} {
            lassign [list $files true] kept replaces
        }
    }
    set state {}
    if {!$replaces} {
        lappend state [set is_editing [is_editing]] [catch {call design_checksum} checksum] $checksum
        if {$is_editing} {
            lappend state [call get_eco_checkpoint]
        }
    }
    foreach file [lsort [glob -nocomplain -directory p.vormlin -type f $kept]] {
        lappend state [file tail $file] [file size $file] [file mtime $file]
    }
    return $state
}

proc is_memory_error {answer} {
    regexp {^(\S+: )?Out of memory( while running \S+: the system refused more memory)?$} $answer
}

# Makes the call short of memory, and answers its code and result as it is made with all it asks for. A failure for
# another reason than memory is judged once that answer is known.
proc call_short_of_memory {words} {
    set others {}
    for {set refused 1} {true} {set refused [expr {$refused * 2 + [below $refused]}]} {
        set before [state_of_design $words]
        lassign [call fail_allocation $refused $words] code answer requests
        if {$requests < $refused} {
            break
        }
        # An ECO command answers 0 when it refuses.
        if {$code == 0 && $answer ne "0"} {
            # What it did stands; whether it is what the call does otherwise cannot be told from here on.
            incr ::refusals_absorbed
            return [list $code $answer]
        }
        set after [state_of_design $words]
        # A refusal advances the checkpoint as an edit does, whatever kept it from the edit: an advance is judged once
        # the call's own answer is known.
        if {[lindex $before 0] == 1 && [lindex $after 0] == 1 && [lindex $after 3] > [lindex $before 3]} {
            lset after 3 [lindex $before 3]
            lappend others $refused "the checkpoint advanced: $answer"
        }
        if {$after ne $before && ![may_keep_changes_on_failure $words]} {
            error "a call that was refused memory changed the design: [string range $words 0 200]: request\
                $refused of $requests: [string range $answer 0 200]: from\
                [lmap was $before now $after {expr {$was eq $now ? [continue] : "$was to $now"}}]"
        }
        if {[is_memory_error $answer]} {
            incr ::refusals_checked
        } else {
            lappend others $refused $answer
        }
    }
    # A call that is refused with all it asks for may give another reason, as when memory ran out for its words.
    foreach {at said} $others {
        if {$code == 0 && $answer ne "0"} {
            error "a call that was refused request $at of $requests answered \"[string range $said 0 200]\" for\
                \"[string range $answer 0 200]\": [string range $words 0 200]"
        }
    }
    list $code $answer
}

# Answers whether the call was refused, by an error or by answering 0.
proc try_call {words} {
    incr ::calls
    set ::was_evaluated false
    if {$::is_short_of_memory} {
        lassign [call_short_of_memory $words] is_refused answer
    } else {
        set is_refused [catch {call {*}$words} answer]
    }
    set ::last_answer $answer
    if {$::was_evaluated && ![regexp $::RUNS_SCRIPTS $words]} {
        error "a word was evaluated: $words"
    }
    # So the binding reports an exception that was not meant for the user. A refusal says why, in words.
    if {$is_refused && ([regexp {^\w+ failed(: |$)} $answer] || [string is double [string trim $answer]])} {
        error "$words: [string range $answer 0 200]"
    }
    expr {$is_refused || $answer eq "0"}
}

# The change rows that the edits showed, without the header.
proc shown_rows {title} {
    if {[catch {get_report_panel "ECO Session Changes" "$title Changes"} rows]} {
        return {}
    }
    lrange $rows 1 end
}

# Each new row is given the checksum from before the call that made it: what the row's action must give back.
proc note_new_rows {checksum} {
    foreach title $::CHANGE_TABLES {
        set count [llength [shown_rows $title]]
        if {$count < [llength $::row_origins($title)]} {
            set ::row_origins($title) {}
        }
        while {[llength $::row_origins($title)] < $count} {
            lappend ::row_origins($title) $checksum
        }
    }
}

# For rows that were shown before the driver watched the design: another project's, an earlier round's, or those of a
# call that loaded the design.
proc forget_row_origins {} {
    foreach title $::CHANGE_TABLES {
        set ::row_origins($title) [lrepeat [llength [shown_rows $title]] unknown]
    }
}

# Each row of the change tables, as {title index Pre_CID}: those that name a checkpoint, and all.
proc change_rows {} {
    set with_checkpoints {}
    set all {}
    foreach title $::CHANGE_TABLES {
        set index 0
        foreach row [shown_rows $title] {
            set pre_cid [lindex $row 0]
            lappend all [list $title $index $pre_cid]
            if {$pre_cid >= 0} {
                lappend with_checkpoints [list $title $index $pre_cid]
            }
            incr index
        }
    }
    list $with_checkpoints $all
}

# A row's action takes back its change and all that came after it, and nothing before. One that names no checkpoint,
# since its history has ended, changes nothing. The share of actions that are on rows that name a checkpoint, of any
# age, is given.
proc expect_row_action_exact {{share_with_checkpoints 80}} {
    lassign [change_rows] with_checkpoints all
    if {$all eq ""} {
        return
    }
    set rows [expr {$with_checkpoints ne "" && [percent $share_with_checkpoints] ? $with_checkpoints : $all}]
    lassign [one_of $rows] title index pre_cid
    set template [lindex [get_report_panel -actions "ECO Session Changes" "$title Changes"] 1]
    set before [design_checksum]
    catch {call {*}[string map [list %COL_0% $pre_cid] [lindex $template 3]]}
    set expected [expr {$pre_cid < 0 ? $before : [lindex $::row_origins($title) $index]}]
    if {$expected ne "unknown" && [design_checksum] ne $expected} {
        error "the action of row $index of the $title changes (Pre_CID $pre_cid) does not give the design before it"
    }
    incr ::row_actions
    if {$pre_cid >= 0 && $expected ne "unknown"} {
        incr ::undos_checked
        # It takes back more than the latest change.
        if {$pre_cid < [tcl::mathfunc::max {*}[lmap row $with_checkpoints {lindex $row 2}]]} {
            incr ::earlier_undos_checked
        }
    }
}

# Calls that may answer a failure and still keep a change, by a pattern, each with its reason. A change made outside
# the ECO commands is given a checkpoint of its own, so undo takes these back too.
set KEEPS_CHANGES_ON_FAILURE {
    {^eco process_script} {What a script changed before its error stays.}
    {^fitx_place_unplaced_auto} {Stagebench's placement keeps what the passes before a failing one placed, so that
        the rest, such as fabric registers, can be placed by hand.}
}

proc may_keep_changes_on_failure {words} {
    dict for {pattern -} $::KEEPS_CHANGES_ON_FAILURE {
        if {[regexp -- $pattern $words]} {
            return true
        }
    }
    return false
}

proc try_edit_call {words {may_act_on_rows true}} {
    if {![is_editing]} {
        try_call $words
        if {[is_editing]} {
            forget_row_origins
        }
        return
    }
    set before [design_checksum]
    set is_refused [try_call $words]
    if {![is_editing]} {
        return
    }
    if {$is_refused && [design_checksum] ne $before && ![may_keep_changes_on_failure $words]} {
        error "a call that answered failure changed the design: [string range $words 0 200]:\
            [string range $::last_answer 0 200]"
    }
    note_new_rows $before
    if {$may_act_on_rows && [percent 10]} {
        expect_row_action_exact
    }
}

# Whatever has become of the design, it may be stored only in a form that can be read.
proc expect_readable_commit {} {
    if {[is_editing]} {
        foreach subcommand {place_all legalize commit_design} {
            catch {call eco $subcommand}
        }
    }
    if {[catch {call design_checksum} fault] && [string match "*is damaged*" $fault]} {
        error $fault
    }
}

proc run_round {state} {
    enter_state $state
    forget_row_origins
    choose_focus
    for {set left $::CALLS_PER_ROUND} {$left > 0} {incr left -1} {
        try_edit_call [next_call]
        # A few more calls meet what the design left behind.
        if {$state eq "eco" && $left > 8 && ![is_editing]} {
            set left 8
        }
    }
    pile_and_take_back
    expect_readable_commit
}

# Edits in a row, and then some of them taken back at a time by the actions of rows of any age. A round that left the
# design is made to load it again, if it can be.
proc pile_and_take_back {} {
    if {![is_editing]} {
        catch {call eco load_design}
        forget_row_origins
    }
    for {set left [expr {2 + [below 5]}]} {$left > 0 && [is_editing]} {incr left -1} {
        try_edit_call [eval list [one_of $::PILED_EDITS]] false
    }
    for {set left [below 4]} {$left > 0 && [is_editing] && [lindex [change_rows] 0] ne ""} {incr left -1} {
        expect_row_action_exact 100
    }
}

proc run_rounds {states until} {
    while {$::calls < $until} {
        run_round [weighted $states]
    }
}

proc load_packages {packages} {
    foreach package $packages {
        call load_package $package
    }
    set ::commands [list_commands]
}

start_run $seed
if {$is_short_of_memory} {
    call load [lindex [split $env(LD_PRELOAD) :] end] Failing_allocations
    # The checks of the facts allocate as a call begins, where a refusal would be theirs rather than the call's.
    call set_setting qhd_check_design_facts off
}
set refusals_checked 0
set refusals_absorbed 0
set found [scan_sources [file dirname [file dirname $here]]]
set subcommands [dict get $found subcommands]
set all_keywords [lsort -unique [dict get $found keywords]]
set near_keywords $all_keywords
set deck {}
set favourites {}
set calls 0
set row_actions 0
set undos_checked 0
set earlier_undos_checked 0
foreach title $CHANGE_TABLES {
    set row_origins($title) {}
}

call proc exit args {set ::was_evaluated true}
# A name such as d[0] that is evaluated calls a command that does not exist.
trace add execution unknown leave {apply {{- - answer -} {
    if {[string match "invalid command name*" $answer]} exit
}}}
make_project
# Change rows are then shown at once, with their actions.
call set_setting atcl_ipc_sh_mode on
load_packages [lsearch -all -inline -not -exact [dict get $found packages] fitx]
learn_names
run_rounds $STATES [expr {$wanted_calls * 4 / 5}]

# Stagebench comes last, since it takes the fitter's engines away for good. Its own commands come up more often.
set earlier [dict keys $commands]
load_packages fitx
set favourites [dict keys [dict remove $commands {*}$earlier]]
run_rounds $STAGEBENCH_STATES $wanted_calls
catch {call delete_fitter_netlist}
puts "survived $calls calls of [dict size $commands] commands and [dict size $subcommands] subcommands,\
    $row_actions row actions, $undos_checked undos checked against the design before them,\
    $earlier_undos_checked of them past the latest change[expr {$is_short_of_memory ? ", $refusals_checked refusals\
    of memory that failed the call whole and $refusals_absorbed that it did without" : ""}]"
