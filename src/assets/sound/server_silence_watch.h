#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tickwell {

// Notices silence the sound server puts into the stream without saying so: PipeWire plays a graph
// cycle that pipewire-pulse missed without its streams, and reports no underflow. Such a silence
// shows in what the server asks for: fewer frames than the time that passed, so that the output's
// position falls behind the steady clock for good. The position's level is the upper tenth of its
// leads over the steady clock in a window of requests: requests that come late (a busy machine)
// or now and then early (a server that asks in bursts) move single leads, not the level, and a
// device's clock drifts far slower than a silence moves it.
// A rise of the level is the other way round: the server took more frames than the time that
// passed. It skipped part of the stream (which then sounds that much earlier), or holds more of
// it (a queue that grows): from its requests alone the two look the same.
class ServerSilenceWatch {
 public:
  enum class Step { None, Fell, Rose };

  // A fall (or rise) of the level this large (a quarter of the least silence seen: 256 frames)...
  static constexpr std::int64_t kFallNs = 1'500'000;
  // ...from one window to the next...
  static constexpr std::int64_t kWindowNs = 250'000'000;
  // ...beyond what a device's clock may drift from the steady clock (1000 ppm).
  static constexpr std::int64_t kDriftPerSecondNs = 1'000'000;
  // More requests than a window holds at the smallest request size.
  static constexpr std::size_t kMaxLeads = 256;

  // After each request: the output's position less the steady time `nowNs`. Fell when the
  // level has fallen (the server put silence in), Rose when it has risen.
  Step follow(std::int64_t leadNs, std::int64_t nowNs);
  // The output started afresh at `leadNs`: its position means something new.
  void restart(std::int64_t leadNs, std::int64_t nowNs);

 private:
  bool started_ = false;
  std::int64_t levelNs_ = 0;  // the last window's
  bool levelIsAWindow_ = false;
  std::int64_t windowStartNs_ = 0;
  std::array<std::int64_t, kMaxLeads> leads_{};
  std::size_t leadCount_ = 0;
};

}  // namespace tickwell
