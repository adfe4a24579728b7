#include "assets/sound/output_clock.h"

#include <algorithm>
#include <limits>

namespace tickwell {

namespace {
constexpr std::int64_t kNsPerSecond = 1'000'000'000;
}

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

namespace {
// A block with no callback since the last restart.
constexpr std::int64_t kNoOffset = std::numeric_limits<std::int64_t>::max();
}  // namespace

void OutputClock::restart(std::int64_t offsetNs, std::int64_t block) {
  blockLeast_.fill(kNoOffset);
  blockLeast_[static_cast<std::size_t>(block % kBlocks)] = offsetNs;
  currentBlock_ = block;
  offsetNs_ = offsetNs;
}

std::int64_t OutputClock::medianLeast() const {
  std::array<std::int64_t, kBlocks> filled{};
  std::size_t count = 0;
  for (const std::int64_t least : blockLeast_) {
    if (least != kNoOffset) filled[count++] = least;
  }
  const auto middle = filled.begin() + static_cast<std::ptrdiff_t>((count - 1) / 2);
  std::nth_element(filled.begin(), middle, filled.begin() + static_cast<std::ptrdiff_t>(count));
  return *middle;
}

void OutputClock::update(std::int64_t nowNs, std::int64_t framesRendered, bool underflowed) {
  const std::int64_t offset = nowNs - framesToNs(framesRendered);
  const std::int64_t block = framesRendered / (rate_ / 4);
  const bool first = currentBlock_ < 0;
  const bool silence = !first && nowNs - previousNowNs_ > kGapNs;
  previousNowNs_ = nowNs;
  if (first || underflowed || silence) {
    if (!first) ++discontinuities_;
    restart(offset, block);
    return;
  }
  auto& least = blockLeast_[static_cast<std::size_t>(block % kBlocks)];
  if (block != currentBlock_) {
    currentBlock_ = block;
    least = offset;
  } else {
    least = std::min(least, offset);
  }
  offsetNs_ = medianLeast();
}

}  // namespace tickwell
