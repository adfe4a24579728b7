#pragma once

#include "assets/sound/click_bank.h"
#include "core/beat_clock.h"
#include "core/tick_count.h"

namespace tickwell {

// Puts each beat's click on the frame of its tick, handed to the output a beat ahead: the click
// waits in the output for its frame, so a loop kept from running at the beat's moment (a busy
// machine) cannot make it late. The beat's own pass confirms it, or takes it back and places the
// click where the clock recorded the beat (noticed late, or the settings changed meanwhile).
class ClickScheduler {
 public:
  ClickScheduler(ClickBank& clicks, const BeatClock& clock, const TickCounter& ticks, const BeatSettingsSource& settings)
      : clicks_(clicks), clock_(clock), ticks_(ticks), settings_(settings) {}

  // The clock has just recorded a beat with this click.
  void playBeat(SoundSlot slot);
  // Something may have changed the next beat: its moment (the tempo), its click (the bar, the
  // accent, the sound) or whether it comes at all (Stop).
  void follow() { handOverNext(ticks_.now()); }

 private:
  void handOverNext(TickCount now);

  ClickBank& clicks_;
  const BeatClock& clock_;
  const TickCounter& ticks_;
  const BeatSettingsSource& settings_;
};

}  // namespace tickwell
