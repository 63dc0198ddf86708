/*
 * Starts threads within the process's CPU affinity and copes when the system grants fewer than
 * asked for. StartThread turns a refused start into an empty thread, which its callers detect with
 * joinable(); RunOnThreads joins its helpers, while RunAside lets its one go.
 */
#include "platform/runtime/threads.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <vector>

#include <sched.h>

unsigned UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return unsigned(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

unsigned ThreadsToUse(unsigned most, unsigned leave)
{
    const unsigned cores = UsableCores();
    // The comparison comes first because the unsigned subtraction would wrap. With 8 cores, leave
    // 2 and most 16 the result is 6.
    return cores > leave ? std::max(1u, std::min(most, cores - leave)) : 1;
}

std::thread StartThread(std::function<void()> work)
{
    try {
        return std::thread(std::move(work));
    } catch (const std::system_error&) {
        return {};
    }
}

void RunAside(std::function<void()> work)
{
    // The work stays here until a thread has taken it.
    std::thread aside = StartThread(work);
    if (aside.joinable())
        aside.detach();
    else
        work();
}

unsigned RunOnThreads(unsigned count, const std::function<void(unsigned)>& work)
{
    if (count == 0)
        return 0;
    std::vector<std::thread> helpers;
    try {
        // Room is reserved first so that push_back cannot throw while t is running: destroying a
        // joinable thread ends the program.
        helpers.reserve(count - 1);
        for (unsigned k = 1; k < count; ++k) {
            std::thread t = StartThread([&work, k] { work(k); });
            if (!t.joinable())
                break;   // no more threads to be had: the work of those not started is left out
            helpers.push_back(std::move(t));
        }
    } catch (...) {
    }
    std::exception_ptr failed;
    try {
        work(0);
    } catch (...) {
        failed = std::current_exception();
    }
    // The helpers hold a reference to work, so they are joined even when work(0) threw.
    for (std::thread& t : helpers)
        t.join();
    if (failed)
        std::rethrow_exception(failed);
    return unsigned(helpers.size()) + 1;
}
