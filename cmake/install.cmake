# The libraries find each other, and Tcl finds them, in one directory.
configure_file(cmake/pkgIndex.tcl "${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/pkgIndex.tcl" COPYONLY)

install(TARGETS vormlin_fit RUNTIME DESTINATION bin)
install(TARGETS netforge ecoshell stagebench vormlin_platform fitapi rtm vormlin_host vormlin_flow
        LIBRARY DESTINATION lib/vormlin)
install(FILES cmake/pkgIndex.tcl DESTINATION lib/vormlin)
install(DIRECTORY fitter platform DESTINATION include/vormlin FILES_MATCHING PATTERN "*.h" PATTERN "*.def")
