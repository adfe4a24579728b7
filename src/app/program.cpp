#include "app/program.h"

#include <QDesktopServices>

#include "app/accessibility.h"

#include "assets/sound/system_output.h"

namespace tickwell {

namespace {

// The sounds load in this order of list positions, the accents first, then the normal clicks.
constexpr int kClickLoadOrder[] = {1, 2, 0};

}  // namespace

Program::Program(ControlActions::UrlOpener openUrl, OutputOpener openOutput)
    : Program(nullptr, std::move(openUrl), std::move(openOutput)) {}

Program::Program(const TickCounter& ticks, ControlActions::UrlOpener openUrl, OutputOpener openOutput)
    : Program(&ticks, std::move(openUrl), std::move(openOutput)) {}

Program::Program(const TickCounter* ticks, ControlActions::UrlOpener openUrl, OutputOpener openOutput)
    : clicks_(std::move(openOutput)), ticks_(ticks ? *ticks : outputTicks_), clock_(ticks_) {
  installAccessibleInterfaces();
  clicks_.openAudioOutput();  // before the window: the output is not tied to it

  window_.show();
  window_.activateWindow();

  for (const int p : kClickLoadOrder) clicks_.loadClick(accentSlot(p), std::string(kClickSounds[p].accentFile));
  for (const int p : kClickLoadOrder) clicks_.loadClick(normalSlot(p), std::string(kClickSounds[p].normalFile));

  images_.enablePngDecoding();
  images_.loadIndicatorImage(kSpeakerOnSlot, "data/speakeron.png");
  images_.loadIndicatorImage(kSpeakerOffSlot, "data/speakeroff.png");
  images_.loadHighDensityImage(kSpeakerOnSlot, "data/speakeron@2x.png");
  images_.loadHighDensityImage(kSpeakerOffSlot, "data/speakeroff@2x.png");

  controls_.emplace(window_, events_, images_);
  describeControls(*controls_);
  announcer_ = new Announcer(&window_);  // the window owns it, after the sixteen controls
  const auto announce = [this](const QString& message) { announcer_->announce(message); };
  actions_.emplace(*controls_, clock_, ticks_, std::move(openUrl), announce);
  followListChanges(*controls_, announce);
  scheduler_.emplace(clicks_, clock_, ticks_, *controls_);
  loop_.emplace(events_, clock_, *controls_, static_cast<ControlEventHandler&>(*this), static_cast<BeatOutput&>(*this));
}

// The click sounds at the start of the millisecond the clock recorded for its beat, so the clicks
// are spaced exactly as the clock's own beats, whenever in that millisecond the loop came by.
void Program::playClick(SoundSlot slot) { scheduler_->playBeat(slot); }

// Any action may change the next beat.
void Program::dispatchControlEvent(int controlId) {
  actions_->dispatchControlEvent(controlId);
  scheduler_->follow();
}

void Program::shutdown() {
  clicks_.releaseAllClicks();
  images_.releaseIndicatorImages();
  window_.hide();
}

int runTickwell() {
  Program program([](const QUrl& address) { QDesktopServices::openUrl(address); }, openSystemOutput);
  program.run();
  program.shutdown();
  return 0;
}

}  // namespace tickwell
