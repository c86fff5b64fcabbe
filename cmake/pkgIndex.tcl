# Lets `package require` find the packages of the three libraries.
apply {dir {
    foreach {library packages} {
        netforge {fdrgn eco_fitter}
        ecoshell {eco eco_advanced fitter_utilities}
        stagebench {fitx}
    } {
        foreach name $packages {
            set file [file join $dir lib$library[info sharedlibextension]]
            package ifneeded ::vormlin::$name 1.0 [list load -lazy $file [string totitle $name]]
        }
    }
}} $dir
