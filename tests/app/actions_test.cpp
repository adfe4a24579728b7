/*
 * Drives the running program through its window with clicks, keys and mouse drags on the controls.
 * It checks what each action changes: the slider, the tempo display, the clock, the beat
 * indicator's picture, the click voices queued in the sound bank, and the addresses handed to the
 * browser. Each test gets a fresh program from ProgramFixture. There, ticks.advance moves the fake
 * time forward and runPasses(n) runs n passes of the program's loop, so that events, beats and
 * repaints take effect. The tests rely on the start-up state of tempo 120 (one beat every 500 ms)
 * and a bar of four.
 */
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include "app/product.h"
#include "assets/regular_file.h"
#include "assets/sound/mixer_format.h"
#include "assets/sound/wav_reader.h"
#include "app/indicator_view.h"
#include "program_fixture.h"

namespace tickwell {
namespace {

using ActionsTest = testing::ProgramFixture;

// One row of the tempo-button table: the slider starts at startTempo, the buttons in presses are
// clicked in order, and the slider, display and clock must all end at endTempo.
struct TempoCase {
  const char* name;
  int startTempo;
  std::vector<int> presses;
  int endTempo;
};

class TempoButtonsTest : public testing::ProgramFixture, public ::testing::WithParamInterface<TempoCase> {};

TEST_P(TempoButtonsTest, MoveTheSliderAndTakeDisplayAndClockFromIt) {
  const TempoCase& c = GetParam();
  // A state set by the program raises no change event, so the display keeps "stale" until a button
  // press rewrites it.
  controls().setControlState(TempoSlider, c.startTempo);
  controls().setControlText(TempoDisplay, QStringLiteral("stale"));
  for (const int button : c.presses) click(button);
  EXPECT_EQ(controls().getControlState(TempoSlider), c.endTempo);
  EXPECT_EQ(controls().getControlText(TempoDisplay), QString::number(c.endTempo)) << "each press rewrites it";
  EXPECT_EQ(program.clock().tempo(), c.endTempo);
}

// The slider spans 40 to 250, so 248 + 5 clamps to 250 and 40 − 10 stays at 40. 120 − 5 − 5 + 10
// comes back to 120, and 100 − 10 + 5 + 10 + 10 gives 115. The lambda names each instance after
// its row.
INSTANTIATE_TEST_SUITE_P(
    Steps, TempoButtonsTest,
    ::testing::Values(TempoCase{"PlusFiveStopsAt250", 248, {PlusFiveButton}, 250},
                      TempoCase{"PlusFiveAt250Stays", 248, {PlusFiveButton, PlusFiveButton}, 250},
                      TempoCase{"MinusTenAt40Stays", 40, {MinusTenButton}, 40},
                      TempoCase{"DownAndBackUp", 120, {MinusFiveButton, MinusFiveButton, PlusTenButton}, 120},
                      TempoCase{"EachStep", 100, {MinusTenButton, PlusFiveButton, PlusTenButton, PlusTenButton}, 115}),
    [](const auto& info) { return info.param.name; });

TEST_F(ActionsTest, DraggingTheSliderSetsTheTempoAtEveryStep) {
  // The press must land on the handle itself, so the style is asked for the handle's rectangle
  // from an option filled in from the slider as it stands. Its centre is then mapped into window
  // coordinates.
  auto* slider = static_cast<QSlider*>(widget(TempoSlider));
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = slider->sliderPosition();
  option.orientation = Qt::Horizontal;
  const QRect thumb = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
  QPoint at = inWindow(TempoSlider, thumb.center());

  // Each mouse event is followed by two passes, so the window delivers it and the slider's change
  // reaches the display and the clock before they are read.
  QTest::mousePress(windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  runPasses(2);
  std::set<int> tempos;
  // Six moves of 12 pixels each. Every move must change the value, so the set collects six
  // distinct tempos, and the last one must lie above the starting 120.
  for (int step = 0; step < 6; ++step) {
    at += QPoint(12, 0);
    QTest::mouseMove(windowHandle(), at);
    runPasses(2);
    EXPECT_EQ(controls().getControlText(TempoDisplay), QString::number(slider->value()));
    EXPECT_EQ(program.clock().tempo(), slider->value());
    tempos.insert(slider->value());
  }
  QTest::mouseRelease(windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  runPasses(2);
  EXPECT_EQ(tempos.size(), 6u) << "the tempo followed every step of the drag";
  EXPECT_GT(program.clock().tempo(), 120);
}

TEST_F(ActionsTest, AKeyOnTheFocusedSliderMovesTheTempo) {
  // A focused slider takes Right as a single step, from 120 to 121, and both the clock and the
  // display follow it.
  widget(TempoSlider)->setFocus();
  key(Qt::Key_Right);
  EXPECT_EQ(program.clock().tempo(), 121);
  EXPECT_EQ(controls().getControlText(TempoDisplay), QStringLiteral("121"));
}

TEST_F(ActionsTest, ATempoChangeWhileRunningGovernsTheNextDueTest) {
  // The clock is already on beat 1 when the tempo changes, and the new interval must govern the
  // wait for beat 2. At 97 BPM, 60000 ms / 97 is about 618.6, and the clock keeps 618.
  click(StartStopButton);
  ASSERT_EQ(program.clock().beat(), 1);
  controls().setControlState(TempoSlider, 92);
  click(PlusFiveButton);
  EXPECT_EQ(controls().getControlText(TempoDisplay), QStringLiteral("97"));
  EXPECT_EQ(program.clock().beatInterval(), 618);
  // 617 ms is one short of the new interval, so beat 2 is not yet due; one more millisecond makes
  // it due.
  ticks.advance(617);
  runPasses(1);
  EXPECT_EQ(program.clock().beat(), 1);
  ticks.advance(1);
  runPasses(1);
  EXPECT_EQ(program.clock().beat(), 2);
}

// Returns the picture the beat indicator shows at this moment, to be compared with the two slot
// pictures.
const SharedPicture& shownPicture(Controls& controls) {
  return static_cast<IndicatorView*>(controls.widget(BeatIndicator))->picture();
}

TEST_F(ActionsTest, StartClicksAtOnceAndFlashesStopShowsTheSpeakerOff) {
  // A real mouse click through the window instead of click(), so that exactly one pass follows.
  // That single pass must deliver the press and also run beat 1.
  QTest::mouseClick(windowHandle(), Qt::LeftButton, Qt::NoModifier, centreOf(StartStopButton));
  program.runPass();  // the pass that carries the press also runs the first beat
  EXPECT_EQ(controls().getControlText(StartStopButton), QStringLiteral("Stop"));
  EXPECT_TRUE(program.clock().isRunning());
  EXPECT_EQ(program.clock().beat(), 1);
  EXPECT_EQ(shownPicture(controls()), program.images().slotPicture(kSpeakerOnSlot));

  // Halfway through a 500 ms beat the indicator has gone back to the speaker-off picture. At 500
  // ms, beat 2 brings the speaker-on picture back.
  ticks.advance(250);
  runPasses(1);
  EXPECT_EQ(shownPicture(controls()), program.images().slotPicture(kSpeakerOffSlot));
  ticks.advance(250);
  runPasses(1);
  EXPECT_EQ(program.clock().beat(), 2);
  EXPECT_EQ(shownPicture(controls()), program.images().slotPicture(kSpeakerOnSlot));

  // Stopping puts the speaker-off picture back at once, wherever in the beat the clock was.
  click(StartStopButton);
  EXPECT_EQ(controls().getControlText(StartStopButton), QStringLiteral("Start"));
  EXPECT_FALSE(program.clock().isRunning());
  EXPECT_EQ(shownPicture(controls()), program.images().slotPicture(kSpeakerOffSlot));
}

// Each beat's click is handed to the output at the beat before, so a slot also holds the next
// beat's click; with no device behind the output, nothing is collected.
TEST_F(ActionsTest, EachBeatPlaysTheChosenSoundsAccentOrNormalClick) {
  // The counts below expect slots 1 and 11 to hold this position's accent and normal clicks.
  controls().setControlState(SoundList, 1);  // "Stick Click"
  click(StartStopButton);
  // Four intervals take the clock from beat 1 to beat 5. In a bar of four, beats 1 and 5 get the
  // accent and beats 2 to 4 the normal click. Beat 6's normal click is already handed over at beat
  // 5.
  for (int beat = 2; beat <= 5; ++beat) {
    ticks.advance(500);
    runPasses(1);
  }
  EXPECT_EQ(program.clicks().voiceCount(1), 2u) << "beats 1 and 5";
  EXPECT_EQ(program.clicks().voiceCount(11), 4u) << "beats 2, 3 and 4, and beat 6 handed over";

  // A sound change while running must take effect on the next beat. After one more interval there
  // are two Dink Sound voices and no further Stick Click voice.
  controls().setControlState(SoundList, 2);  // "Dink Sound", while running
  ticks.advance(500);
  runPasses(1);
  EXPECT_EQ(program.clicks().voiceCount(12), 2u) << "the very next click, and the one after handed over";
  EXPECT_EQ(program.clicks().voiceCount(11), 4u) << "no more Stick Click";
}

TEST_F(ActionsTest, StartAndStopWithinOneBeatEndOnTheSpeakerOff) {
  // Stop comes 100 ms after start, well before beat 2 is due. The long wait afterwards shows that
  // no beat or flash runs once the clock is stopped.
  click(StartStopButton);
  ticks.advance(100);
  click(StartStopButton);
  ticks.advance(1000);
  runPasses(3);
  EXPECT_EQ(controls().getControlText(StartStopButton), QStringLiteral("Start"));
  EXPECT_EQ(shownPicture(controls()), program.images().slotPicture(kSpeakerOffSlot));
  EXPECT_EQ(program.clock().beat(), 1);
}

TEST_F(ActionsTest, TheCaptionDecidesStartOrStop) {
  // The handler reads the caption, and any text other than exactly "Start" takes the stop path.
  // That path leaves the clock stopped and writes "Start" back.
  controls().setControlText(StartStopButton, QStringLiteral("start"));  // not exactly "Start"
  click(StartStopButton);
  EXPECT_FALSE(program.clock().isRunning());
  EXPECT_EQ(controls().getControlText(StartStopButton), QStringLiteral("Start"));
}

TEST_F(ActionsTest, SpaceOnAFocusedButtonPressesItButEnterDoesNot) {
  widget(StartStopButton)->setFocus();
  key(Qt::Key_Return);
  key(Qt::Key_Enter);
  EXPECT_FALSE(program.clock().isRunning());
  key(Qt::Key_Space);
  EXPECT_TRUE(program.clock().isRunning());
}

TEST_F(ActionsTest, TheAccentBoxGreysTheBarListWhichTheClockStillReads) {
  // Index 0 of the bar list is a bar of three. The accent box starts checked, so one click clears
  // it and greys the list without changing its selection.
  controls().setControlState(BeatsList, 0);  // a bar of 3
  click(AccentCheck);
  EXPECT_EQ(controls().getControlState(AccentCheck), 0);
  EXPECT_FALSE(widget(BeatsList)->isEnabled());
  EXPECT_EQ(controls().getControlState(BeatsList), 0);

  click(StartStopButton);
  // Beat 1 at the start, then three intervals. The count wraps after 3, so the bar length still
  // comes from the greyed list.
  std::vector<int> beats = {program.clock().beat()};
  for (int i = 0; i < 3; ++i) {
    ticks.advance(500);
    runPasses(1);
    beats.push_back(program.clock().beat());
  }
  EXPECT_EQ(beats, (std::vector<int>{1, 2, 3, 1}));

  click(AccentCheck);
  EXPECT_TRUE(widget(BeatsList)->isEnabled());
  EXPECT_EQ(controls().getControlState(BeatsList), 0);
}

TEST_F(ActionsTest, TheLinkOpensTheHomePageOnReleaseOverItAndKeepsTheMetronomeRunning) {
  click(StartStopButton);
  // opened is the fixture's record of addresses handed to the browser. The click must add exactly
  // the home page and must not stop the clock.
  click(WebsiteLink);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened.front(), QUrl(QString::fromLatin1(kHomePageAddress)));
  EXPECT_TRUE(program.clock().isRunning());

  // A press on the link, then a release over the Start/Stop button. The link opens only on a
  // release over itself, and the button, never pressed, leaves the clock running.
  QTest::mousePress(windowHandle(), Qt::LeftButton, Qt::NoModifier, centreOf(WebsiteLink));
  runPasses(2);
  QTest::mouseMove(windowHandle(), centreOf(StartStopButton));
  QTest::mouseRelease(windowHandle(), Qt::LeftButton, Qt::NoModifier, centreOf(StartStopButton));
  runPasses(4);
  EXPECT_EQ(opened.size(), 1u) << "a press on the link released elsewhere opens nothing";
  EXPECT_TRUE(program.clock().isRunning());
}

// Decodes a sound file through the chain: read with the bank's byte limit, parse as WAV, convert
// to the mixer format. If any step fails, the later steps are skipped and the result is an empty
// vector.
std::vector<float> decodedSamples(std::string_view file) {
  const auto bytes = readRegularFile(std::string(file), ClickBank::kMaxFileBytes);
  const auto wav = bytes ? readWav(*bytes) : std::nullopt;
  const auto sound = wav ? toMixerFormat(*wav) : std::nullopt;
  return sound ? sound->samples : std::vector<float>{};
}

// Each position of the sound list plays its own two files: its accent on beat 1, its normal
// click on the beats after. (A swap of two files in the start-up table is caught here.)
TEST_F(ActionsTest, EachSoundListPositionPlaysItsOwnPairOfFiles) {
  ClickBank& clicks = program.clicks();
  // kClickSounds is the table behind the sound list. Each entry's two files are decoded here on
  // their own and must match what the bank holds in that position's accent and normal slots.
  for (int position = 0; position < static_cast<int>(kClickSounds.size()); ++position) {
    const ClickSoundChoice& choice = kClickSounds[static_cast<std::size_t>(position)];
    SCOPED_TRACE(std::string(choice.name));
    ASSERT_TRUE(clicks.hasSound(accentSlot(position)) && clicks.hasSound(normalSlot(position)));
    EXPECT_EQ(clicks.soundOf(accentSlot(position))->samples, decodedSamples(choice.accentFile));
    EXPECT_EQ(clicks.soundOf(normalSlot(position))->samples, decodedSamples(choice.normalFile));

    controls().setControlState(SoundList, position);
    // Counts are taken before starting, so the checks below see only the voices this run adds.
    const std::size_t accents = clicks.voiceCount(accentSlot(position));
    const std::size_t normals = clicks.voiceCount(normalSlot(position));
    // Starting plays beat 1's accent within the click. After one interval, beat 2's click and beat
    // 3's, handed over early, add two normal voices. The stop at the end resets things for the
    // next position.
    click(StartStopButton);
    EXPECT_EQ(clicks.voiceCount(accentSlot(position)), accents + 1) << "beat 1";
    ticks.advance(500);
    runPasses(1);
    EXPECT_EQ(clicks.voiceCount(normalSlot(position)), normals + 2) << "beat 2, and beat 3 handed over";
    click(StartStopButton);
  }
}

}  // namespace
}  // namespace tickwell
