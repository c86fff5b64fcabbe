# Runs one tcltest file in an empty directory of its own, and fails if a case fails or none ran:
#
#     vormlin_fit -t tests/support/run_test_file.tcl FILE.test [-match PATTERN]
#
# The file finds `test` imported, and every other .tcl file of this directory sourced.

set test_file [file normalize [lindex $argv 0]]
set argv [lrange $argv 1 end]
set support_dir [file dirname [file normalize [info script]]]
set source_dir [file dirname [file dirname $support_dir]]
set vormlin_fit [file readlink /proc/[pid]/exe]

close [file tempfile scratch_dir vormlin_test]
file delete $scratch_dir
file mkdir $scratch_dir
cd $scratch_dir

package require tcltest 2.5
tcltest::configure {*}$argv
namespace import tcltest::test

foreach helpers [lsort [glob -directory $support_dir *.tcl]] {
    if {[file tail $helpers] ne [file tail [info script]]} {
        source $helpers
    }
}

set broken [catch {source $test_file}]
if {$broken} {
    puts stderr $errorInfo
}
lassign [lmap kind {Total Passed Skipped Failed} {set tcltest::numTests($kind)}] total passed skipped failed
puts "[file tail $test_file]: $passed passed, $skipped skipped, $failed failed"

cd $support_dir
file delete -force $scratch_dir
exit [expr {$broken || $failed > 0 || $total == 0}]
