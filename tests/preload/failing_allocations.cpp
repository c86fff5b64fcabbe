// Memory that runs short, for the tests that show what a process then answers. Loaded by LD_PRELOAD, it makes requests
// of C++ code throw bad_alloc, as they do when memory runs out; requests of C code such as Tcl's go on.
//
// Once a process has stored its work: requests of at least VORMLIN_FAIL_ALLOCATIONS_FROM bytes fail once a file whose
// name ends in VORMLIN_FAIL_ALLOCATIONS_AFTER has been renamed into place, as each stored snapshot is: the first
// VORMLIN_FAIL_ALLOCATIONS_COUNT of them, or all.
//
// One request of a script at a time: loaded again by Tcl's `load`, it adds the command
//
//     fail_allocation K SCRIPT
//
// which evaluates SCRIPT at global level with the K-th request of its thread made while it runs refused, and none for
// 0. It answers the code of the script, its result, and how many requests were made while it ran, so that a caller
// knows when K has gone past the last of them.

#include <dlfcn.h>
#include <tcl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

namespace {

bool l_is_failing = false;
size_t l_failures = 0;
// Only the requests of the thread that evaluates the script count, so that the same script meets the same refusal.
thread_local bool t_is_counting = false;
size_t l_requests = 0;
size_t l_refused_request = 0;

size_t read_number(const char* name)
{
    const char* text = std::getenv(name);
    return text ? std::strtoull(text, nullptr, 10) : SIZE_MAX;
}

bool fails(size_t size)
{
    static const size_t smallest = read_number("VORMLIN_FAIL_ALLOCATIONS_FROM");
    static const size_t count = read_number("VORMLIN_FAIL_ALLOCATIONS_COUNT");
    return l_is_failing && size >= smallest && l_failures < count && ++l_failures;
}

bool is_refused_request()
{
    return t_is_counting && ++l_requests == l_refused_request;
}

void* allocate(size_t size)
{
    if (is_refused_request() || fails(size))
        throw std::bad_alloc();
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

int fail_allocation(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    Tcl_WideInt refused = 0;
    if (objc != 3 || Tcl_GetWideIntFromObj(nullptr, objv[1], &refused) != TCL_OK || refused < 0) {
        Tcl_WrongNumArgs(interp, 1, objv, "K script");
        return TCL_ERROR;
    }
    l_requests = 0;
    l_refused_request = static_cast<size_t>(refused);
    t_is_counting = true;
    const int code = Tcl_EvalObjEx(interp, objv[2], TCL_EVAL_GLOBAL);
    t_is_counting = false;
    Tcl_Obj* answer[] = {Tcl_NewIntObj(code), Tcl_GetObjResult(interp),
                         Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(l_requests))};
    Tcl_SetObjResult(interp, Tcl_NewListObj(3, answer));
    return TCL_OK;
}

} // namespace

extern "C" int Failing_allocations_Init(Tcl_Interp* interp)
{
    Tcl_CreateObjCommand(interp, "fail_allocation", fail_allocation, nullptr, nullptr);
    return TCL_OK;
}

extern "C" int rename(const char* from, const char* to)
{
    using RENAME = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<RENAME>(dlsym(RTLD_NEXT, "rename"));
    const int result = real(from, to);
    const char* suffix = std::getenv("VORMLIN_FAIL_ALLOCATIONS_AFTER");
    if (result == 0 && suffix && *suffix && std::string_view(to).ends_with(suffix))
        l_is_failing = true;
    return result;
}

void* operator new(size_t size)
{
    return allocate(size);
}

void* operator new[](size_t size)
{
    return allocate(size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, size_t) noexcept
{
    std::free(memory);
}
