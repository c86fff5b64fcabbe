# How sources become targets. Sources are found by glob, so a new file needs no edit here.

set(VORMLIN_EMPTY_SOURCE "${PROJECT_BINARY_DIR}/empty.cpp")
file(CONFIGURE OUTPUT "${VORMLIN_EMPTY_SOURCE}" CONTENT "\n")
separate_arguments(VORMLIN_ENGINE_OPTIONS UNIX_COMMAND "${VORMLIN_ENGINE_FLAGS}")

set(VORMLIN_PRECOMPILED_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <deque> <filesystem> <fstream> <functional> <limits> <list>
    <map> <memory> <mutex> <numeric> <optional> <queue> <set> <span> <sstream> <stdexcept> <string> <string_view>
    <tuple> <unordered_map> <unordered_set> <utility> <variant> <vector> <fmt/format.h> <fmt/printf.h>)

# A target that only owns a precompiled header, for the targets with the same flags to reuse. Those built with hidden
# symbols need one of their own: clang refuses a header that was precompiled with another visibility.
function(vormlin_precompiled_header name)
    cmake_parse_arguments(ARG "HIDDEN" "" "OPTIONS;HEADERS;LINKS" ${ARGN})
    add_library(${name} OBJECT "${VORMLIN_EMPTY_SOURCE}")
    target_compile_options(${name} PRIVATE ${ARG_OPTIONS})
    target_link_libraries(${name} PRIVATE vormlin_dependencies ${ARG_LINKS})
    target_precompile_headers(${name} PRIVATE ${VORMLIN_PRECOMPILED_HEADERS} ${ARG_HEADERS})
    if(ARG_HIDDEN)
        set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    endif()
endfunction()

vormlin_precompiled_header(precompiled)
vormlin_precompiled_header(precompiled_hidden HIDDEN)
vormlin_precompiled_header(precompiled_engine OPTIONS ${VORMLIN_ENGINE_OPTIONS})
vormlin_precompiled_header(precompiled_engine_hidden HIDDEN OPTIONS ${VORMLIN_ENGINE_OPTIONS})

# vormlin_sources(<variable> <folder>... [EXCLUDE <regex>]): the .cpp files below the folders.
function(vormlin_sources variable)
    cmake_parse_arguments(ARG "" "EXCLUDE" "" ${ARGN})
    list(TRANSFORM ARG_UNPARSED_ARGUMENTS APPEND "/*.cpp" OUTPUT_VARIABLE patterns)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})
    if(ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    set(${variable} ${sources} PARENT_SCOPE)
endfunction()

# vormlin_objects(<name> [ENGINE] [HIDDEN] SOURCES ...). Tests link the objects to reach hidden symbols.
function(vormlin_objects name)
    cmake_parse_arguments(ARG "ENGINE;HIDDEN" "" "SOURCES" ${ARGN})
    if(NOT ARG_SOURCES)
        set(ARG_SOURCES "${VORMLIN_EMPTY_SOURCE}")
    endif()
    add_library(${name} OBJECT ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC vormlin_dependencies)
    set(header precompiled)
    if(ARG_ENGINE)
        target_compile_options(${name} PRIVATE ${VORMLIN_ENGINE_OPTIONS})
        set(header precompiled_engine)
    endif()
    if(ARG_HIDDEN)
        set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
        string(APPEND header _hidden)
    endif()
    target_precompile_headers(${name} REUSE_FROM ${header})
endfunction()

# vormlin_shared(<name> OBJECTS ... [LINKS ...])
function(vormlin_shared name)
    cmake_parse_arguments(ARG "" "" "OBJECTS;LINKS" ${ARGN})
    add_library(${name} SHARED)
    target_link_libraries(${name} PRIVATE ${ARG_OBJECTS} PUBLIC vormlin_dependencies ${ARG_LINKS})
endfunction()
