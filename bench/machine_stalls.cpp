// Watches the machine for SECONDS and prints its stalls of 20 ms or more: how many, the longest,
// and when each began (seconds from the start). A stall stops the sound server and the recorder as
// well as the program, so a take's intervals across one are not the program's to judge (see the
// end-to-end tests' judge). Given LIST_FILE, it also writes every stall of 1.5 ms or more there,
// one "began_s length_ms" a line, for click_timing_analysis to set beside the take's odd intervals.
// Usage: machine_stalls SECONDS [LIST_FILE]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "machine_stall_watch.h"

int main(int argc, char** argv) {
  using tickwell::testing::MachineStallWatch;
  using Ms = std::chrono::duration<double, std::milli>;
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: machine_stalls SECONDS [LIST_FILE]\n");
    return 2;
  }
  const bool listing = argc == 3;
  MachineStallWatch watch(listing ? std::chrono::microseconds(1500) : MachineStallWatch::kStall);
  const auto start = MachineStallWatch::Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(argv[1])));
  auto stalls = watch.stallsSince(start);
  if (listing) {
    std::ofstream list(argv[2]);
    for (const auto& stall : stalls) list << Ms(stall.began - start).count() / 1000 << ' ' << Ms(stall.length).count() << '\n';
    std::erase_if(stalls, [](const auto& stall) { return stall.length < MachineStallWatch::kStall; });
  }
  double longest = 0;
  for (const auto& stall : stalls) longest = std::max(longest, Ms(stall.length).count());
  std::printf("machine stalls %zu (longest %.1f ms)", stalls.size(), longest);
  for (const auto& stall : stalls) std::printf(" %.2f s", Ms(stall.began - start).count() / 1000);
  std::printf("\n");
}
