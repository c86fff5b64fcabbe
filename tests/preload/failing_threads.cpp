// Threads that cannot be started, as when the address space is nearly used up. Loaded by LD_PRELOAD, it makes every
// pthread_create after the first VORMLIN_THREADS_STARTED fail with EAGAIN, which is what the system answers then.

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

std::atomic<long> l_started = 0;

long allowed()
{
    static const long count = [] {
        const char* text = std::getenv("VORMLIN_THREADS_STARTED");
        return text ? std::strtol(text, nullptr, 10) : 0L;
    }();
    return count;
}

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument)
{
    using CREATE = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<CREATE>(dlsym(RTLD_NEXT, "pthread_create"));
    if (l_started++ >= allowed())
        return EAGAIN;
    return real(thread, attributes, start, argument);
}
