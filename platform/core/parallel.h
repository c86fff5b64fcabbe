#pragma once

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

/// Calls `body` for each item, on as many threads as the machine has cores, and returns when all are done. What a body
/// throws, such as bad_alloc, is thrown here.
///
/// The calling thread works too, and takes whatever the others leave: a thread that cannot be started, as when the
/// address space is nearly used up, costs time and nothing else, where a pool of workers that start each other would
/// end the process. Which thread runs an item changes no result, since the callers merge what the items found in an
/// order of their own.
template <class ITEMS, class BODY>
void gen_parallel_for_each(const ITEMS& items, const BODY& body)
{
    std::atomic<size_t> next = 0;
    std::exception_ptr failure;
    std::mutex failing;
    const auto work = [&] {
        try {
            for (size_t at = next++; at < items.size(); at = next++)
                body(items[at]);
        } catch (...) {
            const std::lock_guard lock(failing);
            if (!failure)
                failure = std::current_exception();
            next = items.size();
        }
    };
    {
        const size_t threads = std::min<size_t>(std::max(1U, std::thread::hardware_concurrency()), items.size());
        std::vector<std::jthread> helpers;
        try {
            helpers.reserve(threads);
            while (helpers.size() + 1 < threads)
                helpers.emplace_back(work);
        } catch (const std::system_error&) { // a thread that could not be started
        } catch (const std::bad_alloc&) {
        }
        work();
    }
    if (failure)
        std::rethrow_exception(failure);
}
