# The benchmark circuits lie in shared/circuits beside the repository, if anywhere. Cases that need them have the
# constraint `benchmarks`.

set folder [file normalize [info script]]
while {![file isdirectory $folder/shared/circuits] && $folder ne "/"} {
    set folder [file dirname $folder]
}
set circuits $folder/shared/circuits
tcltest::testConstraint benchmarks [file isdirectory $circuits]
