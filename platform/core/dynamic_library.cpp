#include "platform/core/dynamic_library.h"

#include "platform/core/internal_error.h"

#include <dlfcn.h>

namespace {

// Resolved as the platform loads: its own path may be relative to a working directory that is left later.
const FIO_PATH l_library_directory = [] {
    Dl_info platform{};
    MSG_ASSERT(dladdr(&l_library_directory, &platform) != 0);
    return std::filesystem::weakly_canonical(platform.dli_fname).parent_path();
}();

} // namespace

FIO_PATH thr_drl_path(std::string_view name)
{
    return l_library_directory / ("lib" + std::string(name) + ".so");
}

THR_DRL_HANDLE thr_drl_load(std::string_view name)
{
    return dlopen(thr_drl_path(name).c_str(), RTLD_LAZY);
}

void* thr_drl_find_symbol(THR_DRL_HANDLE library, const char* name)
{
    return dlsym(library, name);
}

void thr_drl_unload(THR_DRL_HANDLE library)
{
    if (library)
        dlclose(library);
}

std::string thr_drl_get_error()
{
    const char* text = dlerror();
    return text ? text : "";
}
