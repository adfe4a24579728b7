/*
 * Keeps a millisecond tick count that moves on by the steady time elapsed at each now() call, then
 * is pulled toward the mixer's published position plus offsetNs_, clamped so it never falls back
 * and gains at most an eighth of the elapsed time.
 */
#include "assets/sound/frame_tick_counter.h"

#include <algorithm>

namespace tickwell {

// offsetNs_ cancels the position at construction so the count starts at zero, and moveSeenNs_
// starts a full settle time back so no move counts as recent.
FrameTickCounter::FrameTickCounter(const Mixer& mixer, SteadyClock steady)
    : mixer_(mixer),
      steady_(steady),
      lastSteadyNs_(steady()),
      offsetNs_(-(lastSteadyNs_ + mixer.positionLeadNs())),
      movesSeen_(read(mixer.counters().moves)),
      moveSeenNs_(lastSteadyNs_ - kMoveSettleNs) {}

TickCount FrameTickCounter::now() const {
  const std::int64_t steadyNs = steady_();
  const std::int64_t elapsed = std::max<std::int64_t>(steadyNs - lastSteadyNs_, 0);
  lastSteadyNs_ = steadyNs;
  const std::int64_t carried = countNs_ + elapsed;

  const std::uint64_t moves = read(mixer_.counters().moves);
  if (moves != movesSeen_) {
    movesSeen_ = moves;
    moveSeenNs_ = steadyNs;
  }
  const std::int64_t position = steadyNs + mixer_.positionLeadNs();
  if (position + offsetNs_ - carried > kRealignNs) {
    followingMove_ = followingMove_ || steadyNs - moveSeenNs_ < kMoveSettleNs;
    if (!followingMove_) {
      offsetNs_ = carried - position;
      count(mixer_.counters().realignments);
    }
  }
  // Example: previous count 100 ms, carried 108 ms, elapsed 8 ms, target 120 ms: the upper bound
  // is 108 + 1, so the count becomes 109 ms.
  countNs_ = std::clamp(position + offsetNs_, countNs_, carried + elapsed / kCatchUpDivisor);
  if (countNs_ == position + offsetNs_) followingMove_ = false;  // caught up
  return static_cast<TickCount>(countNs_ / kNsPerMs);  // the count starts at zero and never goes back
}

}  // namespace tickwell
