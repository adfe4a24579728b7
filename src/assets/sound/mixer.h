#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "assets/sound/output_clock.h"
#include "assets/sound/spsc_ring.h"
#include "assets/sound/voice.h"

namespace tickwell {

// Sums the playing voices into stereo float frames and starts each on the output frame of its
// time plus a constant latency, so the buffer size changes the latency but never the spacing
// of the clicks.
class Mixer {
 public:
  static constexpr std::size_t kHandOffCapacity = 256;
  static constexpr std::size_t kMaxPlaying = 256;

  Mixer(int rate, std::int64_t latencyNs) : latencyNs_(latencyNs), clock_(rate) {}

  // Main thread: hands a voice to the audio callback; false when the hand-off is full.
  bool submit(Voice* voice) { return incoming_.push(voice); }

  // Audio thread: fills `frames` interleaved stereo frames. `nowNs` is the steady clock read
  // as the callback began; `underflowed` tells that the output ran dry since the last one.
  void render(float* out, std::size_t frames, std::int64_t nowNs, bool underflowed);

  std::int64_t framesRendered() const { return framesRendered_; }

  // Readable from any thread, for the benchmarks. Voices that reached the callback after their
  // frame had passed (the measure of whether the latency is long enough); the output's underflows; and
  // the jumps of its position that the clock mapping recovered from.
  std::uint64_t lateVoices() const { return lateVoices_.load(std::memory_order_relaxed); }
  std::uint64_t underflows() const { return underflows_.load(std::memory_order_relaxed); }
  std::uint64_t discontinuities() const { return discontinuities_.load(std::memory_order_relaxed); }

 private:
  void takeNewVoices();
  bool placeVoice(Voice& voice, std::size_t frames);
  bool mixVoice(Voice& voice, float* out, std::size_t frames);

  const std::int64_t latencyNs_;
  OutputClock clock_;
  SpscRing<Voice*, kHandOffCapacity> incoming_;
  std::array<Voice*, kMaxPlaying> playing_{};
  std::size_t playingCount_ = 0;
  std::int64_t framesRendered_ = 0;
  std::atomic<std::uint64_t> lateVoices_{0};
  std::atomic<std::uint64_t> underflows_{0};
  std::atomic<std::uint64_t> discontinuities_{0};
};

}  // namespace tickwell
