/*
 * Sizes a split of work from the core count and runs it, with part 0 on the caller.
 */
#include "platform/runtime/threads.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

unsigned ThreadsToUse(unsigned most, unsigned leave)
{
    // May be 0 when unknown, which gives 1. Comparing before subtracting keeps the unsigned
    // difference from wrapping.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > leave ? std::max(1u, std::min(most, cores - leave)) : 1;
}

unsigned RunOnThreads(unsigned count, const std::function<void(unsigned)>& work)
{
    if (count == 0)
        return 0;
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(count - 1);
        for (unsigned k = 1; k < count; ++k)
            helpers.emplace_back(work, k);
    } catch (...) {
        // no more threads to be had: the work of those not started is left out
    }
    // Held until the joins are done: destroying a joinable std::thread ends the program.
    std::exception_ptr failed;
    try {
        work(0);
    } catch (...) {
        failed = std::current_exception();
    }
    for (std::thread& t : helpers)
        t.join();
    if (failed)
        std::rethrow_exception(failed);
    return unsigned(helpers.size()) + 1;
}
