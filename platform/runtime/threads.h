#pragma once

#include <functional>
#include <thread>

// The processors this process may run on (its CPU affinity), at least 1.
unsigned UsableCores();

// Work split among threads: how many a split may use here, leaving `leave`
// of the usable cores to the rest of the program and using at most `most`;
// 1 when there are no more.
unsigned ThreadsToUse(unsigned most, unsigned leave);

// Runs work(0) on the calling thread and work(1) .. work(count - 1) on
// threads of their own, and returns once all of them have ended: how many
// ran. When a thread cannot be started, it and those after it do not run.
// An exception out of work(0) is raised again after the others have ended;
// the work on the other threads must not let one out.
unsigned RunOnThreads(unsigned count, const std::function<void(unsigned)>& work);

// A thread running work, or an empty one (not joinable) when none can be
// had (the system's limit on threads or processes): its caller then does
// the work itself.
std::thread StartThread(std::function<void()> work);

// Runs work on a thread that nobody waits for, or on the calling thread
// when no thread can be had.
void RunAside(std::function<void()> work);
