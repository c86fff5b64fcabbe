# Third-party libraries. packages.txt names the Debian packages that hold them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Boost REQUIRED COMPONENTS regex)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
# Only the tests need it, and `make run` does not install it.
find_package(GTest)
pkg_check_modules(TCL REQUIRED IMPORTED_TARGET tcl8.6)
pkg_check_modules(LIBMD REQUIRED IMPORTED_TARGET libmd)
pkg_check_modules(LIBEDIT REQUIRED IMPORTED_TARGET libedit)

add_library(vormlin_dependencies INTERFACE)
target_include_directories(vormlin_dependencies INTERFACE "${PROJECT_SOURCE_DIR}")
target_link_libraries(vormlin_dependencies INTERFACE Boost::regex fmt::fmt nlohmann_json::nlohmann_json PkgConfig::TCL
                      PkgConfig::LIBMD Threads::Threads ${CMAKE_DL_LIBS})
