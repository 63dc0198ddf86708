/*
 * Checks how work is divided among threads: RunOnThreads must run the given number of shares and
 * wait for them, and ThreadsToUse must pick a count that suits the cores at hand. The second test
 * narrows the calling thread's own core mask, asks, and puts the mask back before it checks the
 * answers.
 */
#include "platform/runtime/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sched.h>

// Every share runs once, each on its own thread but the first on the
// caller's; the caller's failure comes out only once the others have ended.
TEST(RunOnThreads, RunsEveryShareOnceAndRaisesTheCallersFailureAfterTheOthers)
{
    std::vector<std::atomic<int>> runs(5);
    // Each share writes only the element at its own index, so these plain ids need no lock.
    std::vector<std::thread::id> on(5);
    EXPECT_EQ(RunOnThreads(5, [&](unsigned k) {
                  ++runs[k];
                  on[k] = std::this_thread::get_id();
              }),
              5u);
    for (unsigned k = 0; k < 5; ++k)
        EXPECT_EQ(runs[k], 1) << k;
    EXPECT_EQ(on[0], std::this_thread::get_id());
    for (unsigned k = 1; k < 5; ++k)
        EXPECT_NE(on[k], std::this_thread::get_id()) << k;

    std::atomic<int> ended{0};
    EXPECT_THROW(RunOnThreads(3,
                              [&](unsigned k) {
                                  if (k == 0)
                                      throw std::runtime_error("share 0");
                                  // The sleep keeps the other shares running after share 0 has
                                  // thrown; a call that did not wait would leave the count below
                                  // 2.
                                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                  ++ended;
                              }),
                 std::runtime_error);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(RunOnThreads(0, [&](unsigned) { ++ended; }), 0u);
    EXPECT_EQ(ended, 2);
    EXPECT_GE(ThreadsToUse(6, 1), 1u);
    EXPECT_LE(ThreadsToUse(6, 1), 6u);
}

// A split uses the cores the process may run on (taskset, a container's
// share), not the machine's.
TEST(ThreadsToUse, FollowsTheCoresTheProcessMayRunOn)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all))
            cpus.push_back(cpu);
    if (cpus.size() < 4)
        GTEST_SKIP() << "needs four cores";
    struct Case {
        size_t cores;
        unsigned leavingOne, leavingNone;
    };
    // With one core and one to be left free the answer is still 1; three cores give 2, or 3 when
    // none is left free.
    for (const Case& c : {Case{1, 1, 1}, Case{2, 1, 2}, Case{3, 2, 3}}) {
        SCOPED_TRACE(c.cores);
        cpu_set_t some;
        CPU_ZERO(&some);
        // The numbers come from the allowed list, since those cores need not start at 0 or be
        // contiguous.
        for (size_t i = 0; i < c.cores; ++i)
            CPU_SET(cpus[i], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        const unsigned usable = UsableCores(), leavingOne = ThreadsToUse(6, 1), leavingNone = ThreadsToUse(6, 0);
        ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
        EXPECT_EQ(usable, c.cores);
        EXPECT_EQ(leavingOne, c.leavingOne);
        EXPECT_EQ(leavingNone, c.leavingNone);
    }
}
