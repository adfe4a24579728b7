#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace tickwell::testing {

// Sees the machine itself stop: one thread on every processor, at real-time priority, wakes every
// millisecond and notes each wake-up that comes `least` (kStall unless told) or more late. Nothing
// of ours (no load a test makes) holds up such a thread; a processor the kernel or the host takes
// away does, and it stops the sound server and the recorder as well as the program: PipeWire then
// logs every client "too slow" at once, and two recorders of one sink lose different stretches of
// it. So the recording does not witness the device's time across such a stall.
// Where real-time priority is refused the watch sees nothing, and a judge relying on it stays strict.
class MachineStallWatch {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kStall{20};

  explicit MachineStallWatch(Clock::duration least = kStall);
  ~MachineStallWatch();
  MachineStallWatch(const MachineStallWatch&) = delete;
  MachineStallWatch& operator=(const MachineStallWatch&) = delete;

  struct Stall {
    Clock::time_point began;
    Clock::duration length;
  };

  // The stalls that began at or after `since`. One stop of the machine seen on several processors
  // is one stall.
  std::vector<Stall> stallsSince(Clock::time_point since) const;
  // False where real-time priority was refused: the watch then sees nothing.
  bool watching() const { return watchers_ > 0; }

 private:
  void watch(int cpu);

  const Clock::duration least_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> watchers_{0};
  mutable std::mutex mutex_;
  std::vector<Stall> stalls_;  // as each processor saw them
  std::vector<std::thread> threads_;
};

}  // namespace tickwell::testing
