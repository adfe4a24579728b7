#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "assets/sound/click_sound.h"

namespace tickwell {

// One playing of a ClickSound, once, from its first frame to its end. Made and freed by the
// main thread; while it sounds only the audio callback moves it, and it reports its end by `finished`.
struct Voice {
  Voice(std::shared_ptr<const ClickSound> of, std::int64_t atNs) : sound(std::move(of)), requestNs(atNs) {}

  bool isFinished() const { return finished.load(std::memory_order_acquire); }
  void requestStop() { stopRequested.store(true, std::memory_order_release); }

  const std::shared_ptr<const ClickSound> sound;  // keeps the samples alive while the voice exists
  const std::int64_t requestNs;                   // the click's time on the output's time line

  // The audio callback's own.
  std::int64_t startFrame = 0;
  std::size_t position = 0;

  std::atomic<bool> stopRequested{false};
  std::atomic<bool> finished{false};
};

}  // namespace tickwell
