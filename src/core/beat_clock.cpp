#include "core/beat_clock.h"

namespace tickwell {

namespace {
// Further back than any beat interval, so the first beat falls due in the pass that starts.
constexpr TickCount kStartLookback = 1000000;
}  // namespace

void BeatClock::start(TickCount now) {
  running_ = true;
  lastBeatTick_ = now - kStartLookback;
  beat_ = 0;
}

BeatPass BeatClock::pass(const BeatSettingsSource& settings) {
  BeatPass result;
  if (!running_) return result;

  if (elapsedTicks(lastBeatTick_, ticks_.now()) >= beatInterval()) {
    // A fresh reading, not the due test's: the beat is recorded when it is noticed, and the next
    // interval counts from there. Likewise the picture's phase below reads the counter afresh.
    lastBeatTick_ = ticks_.now();
    const BeatSettings current = settings.beatSettings();
    beat_ = followingBeat(current);
    result.click = clickOf(beat_, current);
  }

  const bool secondHalf = elapsedTicks(lastBeatTick_, ticks_.now()) >= halfInterval();
  result.indicator = secondHalf ? kSpeakerOffSlot : kSpeakerOnSlot;
  return result;
}

std::optional<UpcomingBeat> BeatClock::upcomingBeat(const BeatSettingsSource& settings, TickCount now) const {
  if (!running_ || elapsedTicks(lastBeatTick_, now) >= beatInterval()) return std::nullopt;
  const BeatSettings current = settings.beatSettings();
  return UpcomingBeat{lastBeatTick_ + static_cast<TickCount>(beatInterval()), clickOf(followingBeat(current), current)};
}

SoundSlot BeatClock::clickOf(std::int32_t beat, const BeatSettings& current) {
  const bool accent = beat == 1 && current.accentFirstBeat;
  return accent ? accentSlot(current.soundChoice) : normalSlot(current.soundChoice);
}

}  // namespace tickwell
