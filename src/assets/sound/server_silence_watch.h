#pragma once

#include <cstdint>

namespace tickwell {

// Notices silence the sound server puts into the stream without saying so: PipeWire's PulseAudio
// server plays the part of a graph cycle that our queue cannot fill as silence, and reports no
// underflow. Such a silence shows in what the server asks for: fewer frames than the time that
// passed, so that the output's position falls behind the steady clock for good. A request that
// comes late lowers the position only until the next one, and a device's clock drifts far slower.
class ServerSilenceWatch {
 public:
  // A fall of the position this large (a quarter of the least silence seen: 256 frames)...
  static constexpr std::int64_t kFallNs = 1'500'000;
  // ...that lasts this long, through many requests...
  static constexpr std::int64_t kLastingNs = 250'000'000;
  // ...beyond what a device's clock may drift from the steady clock (1000 ppm).
  static constexpr std::int64_t kDriftPerSecondNs = 1'000'000;

  // After each request: the output's position less the steady time `nowNs`. True when the
  // position has fallen behind for good: the server put silence in.
  bool follow(std::int64_t leadNs, std::int64_t nowNs);
  // The output started afresh: its position means something new.
  void restart(std::int64_t leadNs, std::int64_t nowNs);

 private:
  bool started_ = false;
  std::int64_t ceilingNs_ = 0;  // the highest lead lately, let down by the drift allowed
  std::int64_t lastNs_ = 0;
  std::int64_t fallenSinceNs_ = -1;  // when every lead began to lie a fall below the ceiling
  std::int64_t highestFallenNs_ = 0;
};

}  // namespace tickwell
