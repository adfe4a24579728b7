/*
 * Starts one watcher thread for each processor this process may run on. Each thread pins itself
 * there at the lowest SCHED_FIFO priority, sleeps 1 ms at a time and records, under the mutex, any
 * wake-up that comes at least `least_` past that period. stallsSince copies the recent records,
 * sorts them and merges overlapping ones. The destructor sets stopping_ and joins, so each thread
 * ends after its current sleep.
 */
#include "machine_stall_watch.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <iterator>

namespace tickwell::testing {

MachineStallWatch::MachineStallWatch(Clock::duration least) : least_(least) {
  cpu_set_t allowed;
  // If the affinity mask cannot be read, no thread starts and watching() stays false.
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) threads_.emplace_back([this, cpu] { watch(cpu); });
  }
}

MachineStallWatch::~MachineStallWatch() {
  stopping_ = true;
  for (auto& thread : threads_) thread.join();
}

std::vector<MachineStallWatch::Stall> MachineStallWatch::stallsSince(Clock::time_point since) const {
  std::vector<Stall> seen;
  {
    const std::lock_guard lock(mutex_);
    std::copy_if(stalls_.begin(), stalls_.end(), std::back_inserter(seen), [&](const Stall& s) { return s.began >= since; });
  }
  std::sort(seen.begin(), seen.end(), [](const Stall& a, const Stall& b) { return a.began < b.began; });
  std::vector<Stall> stalls;
  for (const Stall& s : seen) {
    // Overlapping records join into one: a stall at 0 ms lasting 30 and one at 10 ms lasting 25
    // become one stall at 0 ms lasting max(30, 10+25-0) = 35 ms.
    if (!stalls.empty() && s.began <= stalls.back().began + stalls.back().length) {
      stalls.back().length = std::max(stalls.back().length, s.began + s.length - stalls.back().began);
    } else {
      stalls.push_back(s);
    }
  }
  return stalls;
}

void MachineStallWatch::watch(int cpu) {
  cpu_set_t only;
  CPU_ZERO(&only);
  CPU_SET(cpu, &only);
  const sched_param lowestRealTime{sched_get_priority_min(SCHED_FIFO)};
  if (pthread_setaffinity_np(pthread_self(), sizeof only, &only) != 0 ||
      pthread_setschedparam(pthread_self(), SCHED_FIFO, &lowestRealTime) != 0) {
    return;  // a thread the load could hold up would see stalls that are not the machine's
  }
  // Counted only once both scheduling calls have succeeded, so watching() reflects processors
  // actually watched.
  ++watchers_;
  constexpr auto kPeriod = std::chrono::milliseconds(1);
  auto last = Clock::now();
  while (!stopping_) {
    std::this_thread::sleep_for(kPeriod);
    const auto now = Clock::now();
    // With least_ at 20 ms, a wake-up 21 ms after `last` is recorded as a 21 ms stall starting at
    // `last`; one 20 ms after is not.
    if (now - last >= kPeriod + least_) {
      const std::lock_guard lock(mutex_);
      stalls_.push_back({last, now - last});
    }
    last = now;
  }
}

}  // namespace tickwell::testing
