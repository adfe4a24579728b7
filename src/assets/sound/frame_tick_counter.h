#pragma once

#include <cstdint>

#include "assets/sound/mixer.h"
#include "core/steady_clock.h"
#include "core/tick_count.h"

namespace tickwell {

// The tick counter of the beat clock, kept by the output's own frames. While the output plays,
// the count is its position on its time line (the frames it has taken from the mixer),
// interpolated between its requests by the steady clock, plus a constant offset. A click is placed
// on the frame of its tick, so two clicks are exactly their ticks' difference apart, whatever the
// requests' jitter, their bursts or the sound server's queue do; only silence the server puts
// between them lengthens an interval.
//
// The count never goes back (a request that comes late lowers the interpolated position for a
// moment: the count waits for it), and never runs ahead of the steady clock by more than one part
// in kCatchUpDivisor (a burst of requests raises it: the count follows smoothly, so the loop never
// skips a millisecond and no beat is noticed late for it). A burst too large to follow before the
// next click falls due (the output's first fill) moves the offset instead, once; but not one that
// comes of a move to another device, which holds more: the clicks already on their frames are on
// the grid there too, and moving the offset would put the next one a step later. With no output,
// or while its requests stop, the position is carried on by the steady clock, and so is the count.
//
// Lock-free and allocation-free. Its state is the reading thread's: read it from one thread only.
class FrameTickCounter final : public TickCounter {
 public:
  using SteadyClock = std::int64_t (*)();

  static constexpr std::int64_t kCatchUpDivisor = 8;
  // Less than the click latency, so that a click placed while the count follows is never late.
  static constexpr std::int64_t kRealignNs = 12'000'000;
  // How soon after a move the new device's first fill comes.
  static constexpr std::int64_t kMoveSettleNs = 500'000'000;

  explicit FrameTickCounter(const Mixer& mixer, SteadyClock steady = steadyNanoseconds);

  TickCount now() const override;
  // On the output's time line.
  std::int64_t nsOfTick(TickCount tick) const override { return nsOfTickNear(tick, countNs_) - offsetNs_; }

  // The count in nanoseconds as of the last reading. How often its offset moved is counted in
  // the mixer's TimingCounters.
  std::int64_t countNs() const { return countNs_; }

 private:
  const Mixer& mixer_;
  const SteadyClock steady_;
  mutable std::int64_t lastSteadyNs_;
  mutable std::int64_t countNs_ = 0;
  mutable std::int64_t offsetNs_;  // the count less the output's position
  mutable std::uint64_t movesSeen_;
  mutable std::int64_t moveSeenNs_;
  mutable bool followingMove_ = false;
};

}  // namespace tickwell
