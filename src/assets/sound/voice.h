#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "assets/sound/click_sound.h"

namespace tickwell {

// One playing of a ClickSound, once, from its first frame to its end. Made and freed by the
// main thread; while it sounds only the audio callback moves it, and it reports its end by `finished`.
struct Voice {
  Voice(std::shared_ptr<const ClickSound> of, std::int64_t atNs, bool ahead = false)
      : sound(std::move(of)), requestNs(atNs), start(ahead ? Start::Ahead : Start::Due) {}

  bool isFinished() const { return finished.load(std::memory_order_acquire); }
  void requestStop() { stopRequested.store(true, std::memory_order_release); }

  // A click handed over before its beat waits as `Ahead` until the beat's pass confirms it
  // (`Due`) or takes it back, which it can until its first frame is mixed. The two threads race
  // for each change, and exactly one wins.
  enum class Start : std::uint8_t { Ahead, Due, Sounding, Withdrawn };

  // Main thread: the beat came as foretold. False when the voice was withdrawn meanwhile.
  bool confirm() { return change(Start::Ahead, Start::Due) || state() == Start::Sounding; }
  // Any thread: takes back a click handed over ahead. False when it has begun to sound (it then
  // plays to its end).
  bool withdraw() {
    change(Start::Ahead, Start::Withdrawn);
    return state() != Start::Sounding;
  }
  bool isWithdrawn() const { return state() == Start::Withdrawn; }
  // Audio thread: withdraws the voice if it is still a click handed over ahead, unconfirmed.
  bool withdrawIfAhead() { return change(Start::Ahead, Start::Withdrawn); }
  // Audio thread, before the first frame is mixed: false when it was taken back.
  bool begin() { return change(Start::Ahead, Start::Sounding) || change(Start::Due, Start::Sounding); }

  const std::shared_ptr<const ClickSound> sound;  // keeps the samples alive while the voice exists
  const std::int64_t requestNs;                   // the click's time on the output's time line

  // The audio callback's own.
  std::int64_t startFrame = 0;
  std::size_t position = 0;

  std::atomic<Start> start;
  std::atomic<bool> stopRequested{false};
  std::atomic<bool> finished{false};

 private:
  Start state() const { return start.load(std::memory_order_acquire); }
  bool change(Start from, Start to) { return start.compare_exchange_strong(from, to, std::memory_order_acq_rel); }
};

}  // namespace tickwell
