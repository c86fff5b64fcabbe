# What there is to call. Nothing is listed by hand, so that a new command is covered from the start: the commands and
# their options come from the interpreter, and what it cannot list comes from the tables in the sources.

proc first_groups {pattern text} {
    lmap {- group} [regexp -all -inline -- $pattern $text] {set group}
}

proc sources_below {folder} {
    set files [lsort [glob -nocomplain -directory $folder *.cpp]]
    foreach child [lsort [glob -nocomplain -directory $folder -type d *]] {
        lappend files {*}[sources_below $child]
    }
    return $files
}

# The texts in a source that could be words of a call.
proc keywords_in {text} {
    lsort -unique [first_groups {"([A-Za-z0-9_]+)"} $text]
}

# Answers the packages, all keywords, and the `eco` subcommands and `get_info` keys, each with the keywords of its file.
proc scan_sources {root} {
    set found {packages {} keywords {} subcommands {}}
    foreach file [concat [sources_below $root/fitter] [sources_below $root/host]] {
        set text [read_file $file]
        dict lappend found packages {*}[first_groups {ATCL_PACKAGE \w+\(\s*"(\w+)"} $text]
        foreach {table prefix} {SUBCOMMANDS eco INFO_KEYS {eco get_info}} {
            foreach rows [first_groups "${table} l_\\w+?\\\{(.*?)\\\};" $text] {
                foreach name [first_groups {\{"(\w+)",} $rows] {
                    dict set found subcommands [list {*}$prefix $name] [keywords_in $text]
                }
                dict lappend found keywords {*}[keywords_in $text]
            }
        }
    }
    return $found
}

proc help_of {command} {
    rename puts real_puts
    proc puts {args} {set ::help [lindex $args end]}
    set ::help {}
    catch {$command -help}
    rename puts {}
    rename real_puts puts
    return $::help
}

# A list of {flag placeholder is_required}, from the usage line. A positional option has no flag.
proc options_of {command} {
    set usage [lindex [split [help_of $command] \n] 0]
    set pattern {(\[?)(?:(-\w+)(?: ([^][ -][^] ]*))?|([^][ -][^] ]*))}
    lmap {- bracket flag value positional} [regexp -all -inline $pattern [join [lrange [split $usage] 2 end]]] {
        list $flag $value$positional [expr {$bracket eq ""}]
    }
}

# The commands that a plain interpreter lacks, with their options.
proc list_commands {} {
    set plain [interp create]
    set builtin [$plain eval {info commands}]
    interp delete $plain
    set commands {}
    foreach command [lsort [info commands]] {
        if {$command ni $builtin && [info procs $command] eq ""} {
            dict set commands $command [options_of $command]
        }
    }
    return $commands
}
