#pragma once

#include <functional>

// Work split among threads: how many a split may use here, leaving `leave`
// cores to the rest of the program and using at most `most`; 1 when the
// machine has no more.
unsigned ThreadsToUse(unsigned most, unsigned leave);

// Runs work(0) on the calling thread and work(1) .. work(count - 1) on
// threads of their own, and returns once all of them have ended: how many
// ran. When a thread cannot be started, it and those after it do not run.
// An exception out of work(0) is raised again after the others have ended;
// the work on the other threads must not let one out.
unsigned RunOnThreads(unsigned count, const std::function<void(unsigned)>& work);
