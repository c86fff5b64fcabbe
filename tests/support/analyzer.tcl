# A design with a logic analyzer, for the tap and recompile flows.

# The partition `core` holds a counter, whose low bit `core|low|bit` lies in a partition of its own. The debug partition
# `dbg` delays each of its inputs t0 and t1 by three cycles and inverts it. The inputs are tied low, or else driven by
# the given nets of the top model: c0, c1, c2 and c3 are the bits of the counter.
proc analyzer_design {{t0 {$false}} {t1 {$false}}} {
    string map [list @0 $t0 @1 $t1] {.model top
.inputs clk en
.outputs y s0 s1
.subckt counter clk=clk en=en b0=c0 cnt[1]=c1 cnt[2]=c2 cnt[3]=c3
.cname core
.subckt analyzer clk=clk t0=@0 t1=@1 o0=s0 o1=s1
.cname dbg
.names c0 c1 c2 c3 y
1111 1
.end
.model counter
.inputs clk en
.outputs b0 cnt[1] cnt[2] cnt[3]
.subckt toggle clk=clk en=en bit=b0
.cname low
.names en b0 cnt[1] n1
110 1
0-1 1
-01 1
.latch n1 cnt[1] re clk 0
.names en b0 cnt[1] cnt[2] n2
1110 1
0--1 1
-0-1 1
--01 1
.latch n2 cnt[2] re clk 0
.names en b0 cnt[1] cnt[2] cnt[3] n3
11110 1
0---1 1
-0--1 1
--0-1 1
---01 1
.latch n3 cnt[3] re clk 0
.end
.model toggle
.inputs clk en
.outputs bit
.names en bit next
10 1
01 1
.latch next bit re clk 0
.end
.model analyzer
.inputs clk t0 t1
.outputs o0 o1
.latch t0 a1 re clk 0
.latch a1 a2 re clk 0
.latch a2 a3 re clk 0
.names a3 o0
0 1
.latch t1 b1 re clk 0
.latch b1 b2 re clk 0
.latch b2 b3 re clk 0
.names b3 o1
0 1
.end
}
}

# Makes the partitions of analyzer_design. With `apart`, the counter and the analyzer lie far from each other.
proc assign_analyzer {{apart 0}} {
    set_assignment -to core PARTITION default
    set_assignment -to core|low PARTITION default
    set_assignment -to dbg PARTITION debug
    if {$apart} {
        set_assignment -to core REGION {X1 Y4 X3 Y6}
        set_assignment -to dbg|o0 LOCATION X25_Y5
        set_assignment -to dbg|o1 LOCATION X25_Y6
    }
}

# Runs a script with these settings, and answers what it printed on the channel FTCL.
proc trace_with {settings script} {
    dict for {key value} $settings {set_setting $key $value}
    try {
        capture_messages {set trace [uplevel 1 [list capture_messages -debug FTCL $script]]}
        return $trace
    } finally {
        dict for {key value} $settings {set_setting $key ""}
    }
}

# The lines of a trace that match a pattern, from the match on.
proc lines_of {trace pattern} {
    regexp -all -inline -line "(?:$pattern).*" $trace
}
