// Memory that runs short once a process has stored its work, for the tests that show what it then answers. Loaded by
// LD_PRELOAD, it makes allocations of C++ code of at least VORMLIN_FAIL_ALLOCATIONS_FROM bytes throw bad_alloc, as
// they do when memory runs out, once a file whose name ends in VORMLIN_FAIL_ALLOCATIONS_AFTER has been renamed into
// place, as each stored snapshot is: the first VORMLIN_FAIL_ALLOCATIONS_COUNT of them, or all. Smaller requests, and
// those of C code such as Tcl's, go on.

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

namespace {

bool l_is_failing = false;
size_t l_failures = 0;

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

void* allocate(size_t size)
{
    if (fails(size))
        throw std::bad_alloc();
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

} // namespace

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
