#pragma once

#include <array>
#include <cstdint>

namespace tickwell {

// Maps the steady clock onto the output's frames. Each callback gives one sample of the offset
// (steady time less the play time of the frames rendered so far). A callback comes late far more
// often than early, so the least offset of each quarter second is the truest sample of it, and
// the median of the last two seconds' least offsets is the mapping: it absorbs the callbacks'
// jitter and the sound server's own rhythm, ignores the odd callback that came unusually early,
// and follows a slow drift of the device.
//
// When the output runs dry its position jumps, and the old least offset would misplace every
// click until it left the window. The mapping therefore starts afresh at once on the output's
// underflow flag, or after a silence of the callbacks longer than the output can bridge.
class OutputClock {
 public:
  // Longer than the output holds (its buffer and the server's rhythm), so after such a silence it
  // has surely run dry.
  static constexpr std::int64_t kGapNs = 30'000'000;

  explicit OutputClock(int rate) : rate_(rate) {}

  // At the start of each callback: the steady time it began, the frames rendered before it, and
  // whether the output reports that it ran dry since the previous one.
  void update(std::int64_t nowNs, std::int64_t framesRendered, bool underflowed);
  // The frame that a callback on time would be rendering at steady time `ns`.
  std::int64_t frameAt(std::int64_t ns) const;
  std::int64_t framesToNs(std::int64_t frames) const;
  // How often the mapping started afresh after the output ran dry.
  std::uint64_t discontinuities() const { return discontinuities_; }

 private:
  static constexpr int kBlocks = 8;  // of a quarter second each: the last two seconds

  void restart(std::int64_t offsetNs, std::int64_t block);
  // The median of the blocks' least offsets since the last restart (the lower one of two middles).
  std::int64_t medianLeast() const;

  const int rate_;
  std::array<std::int64_t, kBlocks> blockLeast_{};
  std::int64_t currentBlock_ = -1;
  std::int64_t offsetNs_ = 0;
  std::int64_t previousNowNs_ = 0;
  std::uint64_t discontinuities_ = 0;
};

}  // namespace tickwell
