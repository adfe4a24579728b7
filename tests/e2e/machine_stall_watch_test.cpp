#include "machine_stall_watch.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace tickwell::testing {
namespace {

using namespace std::chrono_literals;

// The whole process stopped for 80 ms, as the host stops the machine: the watcher on every
// processor sees it, and it is one stall, as long as the stop.
TEST(MachineStallWatchTest, AStopOfEveryProcessorIsOneStall) {
  MachineStallWatch watch;
  std::this_thread::sleep_for(50ms);  // the watchers are up
  if (!watch.watching()) GTEST_SKIP() << "no real-time priority here: the watch sees nothing";
  const auto since = MachineStallWatch::Clock::now();
  const pid_t self = getpid();
  const pid_t stopper = fork();
  ASSERT_GE(stopper, 0);
  if (stopper == 0) {
    kill(self, SIGSTOP);
    const timespec stop{0, 80'000'000};
    nanosleep(&stop, nullptr);
    kill(self, SIGCONT);
    _exit(0);
  }
  waitpid(stopper, nullptr, 0);
  std::this_thread::sleep_for(20ms);

  const auto stalls = watch.stallsSince(since);
  // Other stalls of this machine's own may come meanwhile; this one is the only one this long.
  const auto stops = std::count_if(stalls.begin(), stalls.end(), [](const auto& s) { return s.length >= 75ms; });
  EXPECT_EQ(stops, 1) << stalls.size() << " stalls seen";
}

}  // namespace
}  // namespace tickwell::testing
