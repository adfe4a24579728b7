#include "assets/sound/click_scheduler.h"

namespace tickwell {

void ClickScheduler::playBeat(SoundSlot slot) {
  const TickCount beat = clock_.lastBeatTick();
  clicks_.playClick(slot, ticks_.nsOfTick(beat));
  handOverNext(beat);
}

// While a beat is due, its own pass settles the click handed over.
void ClickScheduler::handOverNext(TickCount now) {
  if (const auto next = clock_.upcomingBeat(settings_, now)) {
    clicks_.handOverClick(next->click, ticks_.nsOfTick(next->tick));
  } else if (!clock_.isRunning()) {
    clicks_.takeBackClick();
  }
}

}  // namespace tickwell
