# Compiler, linker and output settings common to every target.
include(CheckLinkerFlag)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_FLAGS_RELEASE "-O2")
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/lib")
set(CMAKE_INSTALL_RPATH "$ORIGIN;$ORIGIN/../lib/vormlin")

add_compile_options(-fPIC -fno-semantic-interposition -Wall -Wextra -Wno-missing-field-initializers)
# GCC 12 reports -Wrestrict inside std::string for correct code. Clang has no such warning, and fails on a flag that it
# does not know under -Werror.
add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
if(VORMLIN_WARNINGS_AS_ERRORS)
    add_compile_options(-Werror)
endif()

if(VORMLIN_SANITIZERS)
    add_compile_options(-fsanitize=${VORMLIN_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${VORMLIN_SANITIZERS})
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    # ccache refuses precompiled headers without this sloppiness.
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros "${CCACHE_PROGRAM}")
endif()

check_linker_flag(CXX -fuse-ld=mold HAVE_MOLD)
if(HAVE_MOLD)
    add_link_options(-fuse-ld=mold)
endif()

# Some libraries are linked only for the commands that they register as they load.
add_link_options(LINKER:--no-as-needed)
if(VORMLIN_ALLOW_UNDEFINED)
    set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
    add_link_options(LINKER:-z,lazy LINKER:--allow-shlib-undefined)
    string(APPEND CMAKE_EXE_LINKER_FLAGS " -Wl,--warn-unresolved-symbols")
else()
    string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,-z,defs")
endif()
