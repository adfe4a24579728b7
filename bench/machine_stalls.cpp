// Watches the machine for SECONDS and prints its stalls: how many, the longest, and when each
// began (seconds from the start). A stall stops the sound server and the recorder as well as the
// program, so a take's intervals across one are not the program's to judge (see the end-to-end
// tests' judge).
// Usage: machine_stalls SECONDS
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "machine_stall_watch.h"

int main(int argc, char** argv) {
  using tickwell::testing::MachineStallWatch;
  using Ms = std::chrono::duration<double, std::milli>;
  if (argc != 2) {
    std::fprintf(stderr, "usage: machine_stalls SECONDS\n");
    return 2;
  }
  MachineStallWatch watch;
  const auto start = MachineStallWatch::Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(argv[1])));
  const auto stalls = watch.stallsSince(start);
  double longest = 0;
  for (const auto& stall : stalls) longest = std::max(longest, Ms(stall.length).count());
  std::printf("machine stalls %zu (longest %.1f ms)", stalls.size(), longest);
  for (const auto& stall : stalls) std::printf(" %.2f s", Ms(stall.began - start).count() / 1000);
  std::printf("\n");
}
