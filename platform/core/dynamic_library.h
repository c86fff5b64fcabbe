#pragma once

#include "platform/core/files.h"

#include <string>
#include <string_view>

// Run-time loading of the toolchain's own libraries, which all lie in one directory.

using THR_DRL_HANDLE = void*;

// Where the library of that name ("netforge", "rtm") lies.
FIO_PATH thr_drl_path(std::string_view name);

// These answer null on failure, and thr_drl_get_error then says why.
THR_DRL_HANDLE thr_drl_load(std::string_view name);
void* thr_drl_find_symbol(THR_DRL_HANDLE library, const char* name);

template <typename FUNCTION>
FUNCTION* thr_drl_find_function(THR_DRL_HANDLE library, const char* name)
{
    return reinterpret_cast<FUNCTION*>(thr_drl_find_symbol(library, name));
}

void thr_drl_unload(THR_DRL_HANDLE library);
std::string thr_drl_get_error();
