/*
 * Checks how RunOnThreads() spreads numbered shares over threads, what it returns, and when a
 * failure reaches the caller.
 */
#include "platform/runtime/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

// Every share runs once, each on its own thread but the first on the
// caller's; the caller's failure comes out only once the others have ended.
TEST(RunOnThreads, RunsEveryShareOnceAndRaisesTheCallersFailureAfterTheOthers)
{
    std::vector<std::atomic<int>> runs(5);
    // Needs no lock, since each share writes only its own slot and the slots are read after the
    // call has returned.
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
                                  // Share 0 fails at once while the other two sleep for 20 ms.
                                  // Finding ended at 2 right after the throw therefore shows that
                                  // the call waited for both.
                                  if (k == 0)
                                      throw std::runtime_error("share 0");
                                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                  ++ended;
                              }),
                 std::runtime_error);
    EXPECT_EQ(ended, 2);
    // With no shares nothing runs, so the counter stays at 2.
    EXPECT_EQ(RunOnThreads(0, [&](unsigned) { ++ended; }), 0u);
    EXPECT_EQ(ended, 2);
    EXPECT_GE(ThreadsToUse(6, 1), 1u);
    EXPECT_LE(ThreadsToUse(6, 1), 6u);
}
