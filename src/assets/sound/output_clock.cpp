/*
 * update() turns each callback into one offset sample and groups samples into quarter-second
 * blocks by frame count. Each whole block's least offset goes into a ring whose median becomes the
 * target, and offsetNs_ glides toward that target. restart() resets this state on the first call,
 * on an underflow, or after a silence.
 */
#include "assets/sound/output_clock.h"

#include <algorithm>

namespace tickwell {

namespace {
constexpr std::int64_t kNsPerSecond = 1'000'000'000;
}

// At 48000 Hz, 72000 frames give 1 s plus 24000 * 1e9 / 48000 = 0.5 s, so 1.5e9 ns.
std::int64_t OutputClock::framesToNs(std::int64_t frames) const {
  // Split so that days of frames cannot overflow.
  return frames / rate_ * kNsPerSecond + frames % rate_ * kNsPerSecond / rate_;
}

std::int64_t OutputClock::frameAt(std::int64_t ns) const {
  const std::int64_t sinceOrigin = ns - offsetNs_;
  const std::int64_t seconds = sinceOrigin / kNsPerSecond;
  const std::int64_t rest = sinceOrigin % kNsPerSecond;
  return seconds * rate_ + rest * rate_ / kNsPerSecond;
}

void OutputClock::restart(std::int64_t offsetNs, std::int64_t block) {
  wholeBlocks_ = 0;
  currentBlock_ = block;
  currentLeast_ = offsetNs;
  currentIsWhole_ = false;
  leastSinceRestart_ = offsetNs;
  offsetNs_ = offsetNs;
}

void OutputClock::commitWholeBlock(std::int64_t least) {
  wholeBlockLeast_[wholeBlocks_++ % kBlocks] = least;
  std::array<std::int64_t, kBlocks> sorted = wholeBlockLeast_;
  const std::size_t count = std::min(wholeBlocks_, kBlocks);
  // With a count of 4 the middle index is 1, the lower of the two middles. Only the first count
  // slots are searched, so slots not yet filled are skipped.
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>((count - 1) / 2);
  std::nth_element(sorted.begin(), middle, sorted.begin() + static_cast<std::ptrdiff_t>(count));
  medianOfWholeBlocks_ = *middle;
}

void OutputClock::glideTowards(std::int64_t targetNs, std::int64_t elapsedNs) {
  const std::int64_t change = targetNs - offsetNs_;
  if (change > kJumpNs || change < -kJumpNs) {
    offsetNs_ = targetNs;
    return;
  }
  // If 5 ms have passed since the previous callback, the mapping may move by at most 10 µs.
  const std::int64_t most = elapsedNs / kGlideDivisor;
  offsetNs_ += std::clamp(change, -most, most);
}

void OutputClock::update(std::int64_t nowNs, std::int64_t framesRendered, bool underflowed) {
  const std::int64_t offset = nowNs - framesToNs(framesRendered);
  // rate_ / 4 frames make a quarter second, so at 48000 Hz frames 0 to 11999 fall in block 0.
  const std::int64_t block = framesRendered / (rate_ / 4);
  const bool first = currentBlock_ < 0;
  const std::int64_t elapsedNs = nowNs - previousNowNs_;
  const bool silence = !first && elapsedNs > kGapNs;
  previousNowNs_ = nowNs;
  if (first || underflowed || silence) {
    if (!first) ++discontinuities_;
    restart(offset, block);
    return;
  }
  if (block != currentBlock_) {
    if (currentIsWhole_) commitWholeBlock(currentLeast_);
    currentBlock_ = block;
    currentLeast_ = offset;
    currentIsWhole_ = true;
  } else {
    currentLeast_ = std::min(currentLeast_, offset);
  }
  leastSinceRestart_ = std::min(leastSinceRestart_, offset);
  if (wholeBlocks_ == 0) {
    offsetNs_ = leastSinceRestart_;
  } else {
    glideTowards(medianOfWholeBlocks_, elapsedNs);
  }
}

}  // namespace tickwell
