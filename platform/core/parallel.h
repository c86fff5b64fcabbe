#pragma once

#ifdef __SANITIZE_THREAD__
#include <exception>
#include <mutex>
#include <thread>
#include <vector>
#else
#include <tbb/parallel_for_each.h>
#endif

/// Calls `body` for each item, on any number of threads, and returns when all are done. What a body throws, such as
/// bad_alloc, is thrown here.
template <class ITEMS, class BODY>
void gen_parallel_for_each(const ITEMS& items, const BODY& body)
{
#ifdef __SANITIZE_THREAD__
    // The sanitizer cannot see how the system's TBB hands work over, and to suppress what runs through TBB would
    // suppress every race in the work.
    constexpr size_t THREADS = 8;
    std::exception_ptr failure;
    std::mutex failing;
    {
        std::vector<std::jthread> threads;
        for (size_t first = 0; first < THREADS; ++first) {
            threads.emplace_back([&, first] {
                try {
                    for (size_t at = first; at < items.size(); at += THREADS)
                        body(items[at]);
                } catch (...) {
                    const std::lock_guard lock(failing);
                    if (!failure)
                        failure = std::current_exception();
                }
            });
        }
    }
    if (failure)
        std::rethrow_exception(failure);
#else
    tbb::parallel_for_each(items, body);
#endif
}
