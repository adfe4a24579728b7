#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "assets/sound/server_silence_watch.h"
#include "assets/sound/spsc_ring.h"
#include "assets/sound/timing_counters.h"
#include "assets/sound/voice.h"

namespace tickwell {

// Frames of `rate` in `ns` nanoseconds, rounded down, and back.
std::int64_t framesIn(std::int64_t ns, int rate);
std::int64_t nsOfFrames(std::int64_t frames, int rate);

// Sums the playing voices into stereo float frames. Each voice starts on the frame of its time on
// the output's time line (the frames the output has taken, as nanoseconds at its rate) plus a
// constant latency, so the clicks are spaced exactly as their times, whatever the callbacks do.
//
// After every request it publishes where the output stands against the steady clock, for the
// tick counter that counts the output's frames. After a silence of its requests longer than any
// output holds, the server first catches up, in however many requests at once, and may drop the
// head of what they are answered with: no click begins in them. With the next request the mixer
// goes on as the server says it went:
// - The stream starts afresh (a new stream or a resumed one, as the output tells; or one that ran
//   dry, as the underflow it reports tells): the frames continue the time line from where the
//   steady clock has carried it, instead of the count of frames taken before, which no longer
//   says anything about the device. A stream that resumes for a click starts with it.
// - Otherwise the server held the stream (it stalled, or its device slept) and plays on from
//   where it stopped: the time line goes on, the catch-up's silence in it, so every click stays
//   on its frame; the tick counter waits for the position, which fell behind by the hold.
class Mixer {
 public:
  static constexpr std::size_t kHandOffCapacity = 256;
  static constexpr std::size_t kMaxPlaying = 256;
  // Longer than any output holds: after such a silence of the requests it has surely run dry.
  static constexpr std::int64_t kGapNs = 100'000'000;
  // The requests that come this soon after the first one after a silence are the server's
  // catch-up, in parts.
  static constexpr std::int64_t kCatchUpNs = 5'000'000;
  // A stream that resumes for a click that came at most this long before starts with it.
  static constexpr std::int64_t kResumeForClickNs = kGapNs;
  // The first request after a silence was sent before it ended, and the server's word on how the
  // stream went meanwhile (an underflow) may be queued behind it: a server output answers that
  // request this much later, when the word has come.
  static constexpr std::int64_t kServerWordNs = 2'000'000;
  // A voice this far behind its frame when it reaches the callback (it waited out a silence of
  // the output), or the rest of one that a silence cut off, would sound out of time: it is
  // dropped. Less late, a voice starts at once.
  static constexpr std::int64_t kStaleNs = 50'000'000;

  Mixer(int rate, std::int64_t latencyNs)
      : rate_(rate), latencyFrames_(framesIn(latencyNs, rate)), staleFrames_(framesIn(kStaleNs, rate)) {}

  // Main thread: hands a voice to the audio callback; false when the hand-off is full.
  bool submit(Voice* voice) { return incoming_.push(voice); }

  // Audio thread: fills `frames` interleaved stereo frames, all that one request of the output
  // asks for. `nowNs` is the steady clock read as the request came.
  void render(float* out, std::size_t frames, std::int64_t nowNs);
  // Audio thread: a request that came at `nowNs` is the first after a silence of the requests.
  bool endsASilence(std::int64_t nowNs) const { return nowNs - lastRequestNs_ > kGapNs && !resuming_; }
  // Audio thread: the output reports that it ran dry.
  void countUnderflow() { count(counters_.underflows); }
  // Any thread: the output starts playing anew (a new stream, or one resumed after a pause), so
  // its next request after a silence begins a new time line. A new mixer starts so.
  void startAfresh() { freshStart_.store(true, std::memory_order_release); }
  // Audio thread: the server moved the stream to another device. Its frames go on as they were
  // (the server plays the stream on where it stood); the tick counter follows the new device.
  void countMove() {
    count(counters_.moves);
    moved_ = true;
  }

  int rate() const { return rate_; }
  // Audio thread (or a test driving it): the end of the frames rendered so far.
  std::int64_t framesRendered() const { return framesRendered_; }

  // Any thread: the output's position on its time line less the steady time at which it got
  // there, as of the latest request. Before the first, the time line is the steady clock.
  std::int64_t positionLeadNs() const { return positionLeadNs_.load(std::memory_order_acquire); }
  // Audio thread: no voice is sounding or waiting for its frame.
  bool isSilent() const { return playingCount_ == 0; }

  // What may have put a click off its frame, for the output to report and the benchmarks to
  // print. The tick counter that follows this output counts its realignments here too.
  TimingCounters& counters() const { return counters_; }

 private:
  void takeNewVoices();
  void restartTimeLine(std::size_t frames, std::int64_t nowNs);
  // At the first request after a silence's catch-up: true when the stream started afresh.
  bool startedAfresh() const;
  void settleVoices(std::size_t first);
  // False for a voice to drop.
  bool keepsItsPlace(Voice& voice);
  bool mixVoice(Voice& voice, float* out, std::size_t frames);
  enum class Mixing { All, Sounding, None };
  // Fills `out` with the voices `which` and moves the time line on.
  void mixVoices(float* out, std::size_t frames, Mixing which);

  const int rate_;
  const std::int64_t latencyFrames_;
  const std::int64_t staleFrames_;
  SpscRing<Voice*, kHandOffCapacity> incoming_;
  std::array<Voice*, kMaxPlaying> playing_{};
  std::size_t playingCount_ = 0;
  std::int64_t framesRendered_ = 0;
  std::int64_t lastRequestNs_ = 0;
  bool resuming_ = false;  // after a silence, until the time line restarts or goes on
  std::int64_t resumedNs_ = 0;
  std::atomic<bool> freshStart_{true};
  bool resumeIsFresh_ = false;
  std::uint64_t underflowsBeforeSilence_ = 0;
  std::uint64_t underflowsAtLastRequest_ = 0;
  std::atomic<std::int64_t> positionLeadNs_{0};
  ServerSilenceWatch silenceWatch_;
  bool moved_ = false;  // the new device's requests are its own: the watch starts afresh
  mutable TimingCounters counters_;
};

}  // namespace tickwell
