#include "app/control_actions.h"

#include "app/product.h"
#include "app/control_id.h"

namespace tickwell {

void ControlActions::dispatchControlEvent(int controlId) {
  switch (controlId) {
    case TempoSlider: refreshTempo(); break;
    case AccentCheck: enableBeatsListByAccent(); break;
    case StartStopButton: startOrStop(); break;
    case MinusTenButton: stepTempo(-10); break;
    case MinusFiveButton: stepTempo(-5); break;
    case PlusFiveButton: stepTempo(5); break;
    case PlusTenButton: stepTempo(10); break;
    case WebsiteLink: openUrl_(QUrl(QString::fromLatin1(kHomePageAddress))); break;
    default: break;  // the lists are read by the clock at each beat; the rest do nothing
  }
}

void ControlActions::refreshTempo() {
  controls_.setControlText(TempoDisplay, QString::number(controls_.getControlState(TempoSlider)));
  clock_.setTempo(controls_.getControlState(TempoSlider));
}

void ControlActions::stepTempo(int step) {
  controls_.setControlState(TempoSlider, controls_.getControlState(TempoSlider) + step);
  refreshTempo();
  // The new tempo shows only in controls without the focus, which a screen reader does not read.
  announce_(QStringLiteral("Tempo %1 beats per minute").arg(controls_.getControlState(TempoSlider)));
}

// The caption, not the clock, decides which way to go: the button always names the action its
// next press performs, so reading it back keeps the two from ever disagreeing.
void ControlActions::startOrStop() {
  if (controls_.getControlText(StartStopButton) == QLatin1String("Start")) {
    clock_.start(ticks_.now());
    controls_.setControlText(StartStopButton, QStringLiteral("Stop"));
    announce_(QStringLiteral("Started"));
  } else {
    clock_.stop();
    controls_.setControlText(StartStopButton, QStringLiteral("Start"));
    controls_.showIndicatorImage(kSpeakerOffSlot);
    announce_(QStringLiteral("Stopped"));
  }
}

void ControlActions::enableBeatsListByAccent() {
  controls_.setControlDisabled(BeatsList, controls_.getControlState(AccentCheck) == 0 ? 1 : 0);
}

}  // namespace tickwell
