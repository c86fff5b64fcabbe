# Lets `package require` find the packages of the three libraries and the host's commands. Tcl loads a file for one
# package only, so the first of a library's packages loads the file, which declares the others for `load {}`.
apply {dir {
    foreach {library packages} {
        netforge {fdrgn eco_fitter}
        ecoshell {eco eco_advanced fitter_utilities}
        stagebench {fitx}
        vormlin_flow {host}
    } {
        set file [file join $dir lib$library[info sharedlibextension]]
        foreach name $packages {
            package ifneeded ::vormlin::$name 1.0 [list apply {{file prefix} {
                if {[lsearch -exact -index 0 [info loaded] $file] >= 0} {
                    load {} $prefix
                } else {
                    load -lazy $file $prefix
                }
            }} $file [string totitle $name]]
        }
    }
}} $dir
