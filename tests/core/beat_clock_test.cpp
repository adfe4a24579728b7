/*
 * Drives BeatClock against a FakeTicks counter that the test advances by hand, and reads each
 * BeatPass for a click slot and an indicator slot. The fixture holds one clock, one fake counter
 * and settings that the clock is handed on every pass. A test can therefore change the settings
 * between passes to see when a change takes hold. The cases cover starting and stopping, accent
 * and sound patterns through bars, and timing each beat from when it was noticed. They also cover
 * mid-bar bar and tempo changes, the predicted upcoming beat, whole-millisecond intervals and the
 * 32-bit counter wrapping.
 */
#include "core/beat_clock.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "fake_ticks.h"

namespace tickwell {
namespace {

using testing::FakeTicks;

class FakeSettings final : public BeatSettingsSource {
 public:
  // Returns whatever `current` holds at the moment of the call, so an assignment made between
  // passes is what the next pass sees.
  BeatSettings beatSettings() const override { return current; }
  BeatSettings current;
};

class BeatClockTest : public ::testing::Test {
 protected:
  // Records the fake counter's current value as the start; passes before this produce nothing.
  void start() { clock.start(ticks.now()); }

  BeatPass passAfter(std::int32_t ms) {
    // Advances first and then passes, so ms is the time since the previous pass.
    ticks.advance(ms);
    return clock.pass(settings);
  }

  // Starts, then runs one pass every `step` ms for `passes` passes and collects the clicks.
  std::vector<SoundSlot> clicksEvery(std::int32_t step, int passes) {
    std::vector<SoundSlot> clicks;
    for (int i = 0; i < passes; ++i) {
      // The first pass does not advance, because a started clock clicks at once.
      if (const auto click = passAfter(i == 0 ? 0 : step).click) clicks.push_back(*click);
    }
    return clicks;
  }

  FakeTicks ticks;
  FakeSettings settings;
  BeatClock clock{ticks};
};

TEST_F(BeatClockTest, StartsStoppedAndStoppedPassesDoNothing) {
  EXPECT_FALSE(clock.isRunning());
  EXPECT_EQ(clock.tempo(), 120);
  EXPECT_EQ(clock.beat(), 0);
  EXPECT_EQ(clock.lastBeatTick(), 0u);
  BeatPass pass = passAfter(10000);
  EXPECT_FALSE(pass.click);
  EXPECT_FALSE(pass.indicator);

  start();
  passAfter(0);
  clock.stop();
  pass = passAfter(10000);
  EXPECT_FALSE(pass.click);
  EXPECT_FALSE(pass.indicator);
}

TEST_F(BeatClockTest, StartingClicksInTheSamePassAndShowsTheSpeakerOn) {
  start();
  EXPECT_TRUE(clock.isRunning());
  const BeatPass pass = passAfter(0);
  EXPECT_EQ(pass.click, 0);
  EXPECT_EQ(pass.indicator, kSpeakerOnSlot);
  EXPECT_EQ(clock.beat(), 1);
  EXPECT_EQ(clock.lastBeatTick(), ticks.now());
}

struct PatternCase {
  const char* name;
  BeatSettings settings;
  std::vector<SoundSlot> clicks;
  std::vector<int> beats;
};

class BeatPatternTest : public BeatClockTest, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(BeatPatternTest, ClicksOnEveryBeatWithTheAccentOnBeatOne) {
  settings.current = GetParam().settings;
  start();
  std::vector<SoundSlot> clicks;
  std::vector<int> beats;
  // Passes every 100 ms at 120 BPM: a click every fifth pass.
  for (int i = 0; i < 21; ++i) {
    if (const auto click = passAfter(i == 0 ? 0 : 100).click) {
      clicks.push_back(*click);
      beats.push_back(clock.beat());
    }
  }
  EXPECT_EQ(clicks, GetParam().clicks);
  EXPECT_EQ(beats, GetParam().beats);
}

// The cases read as beats per bar, accent on beat one, and sound choice. An accented beat one
// expects the sound's slot and every other beat that slot plus 10; for example, sound 2 in three
// gives 2, 12, 12, then 2 again. Passes of 100 ms over 2000 ms catch the beats at 0, 500, 1000,
// 1500 and 2000.
INSTANTIATE_TEST_SUITE_P(
    Bars, BeatPatternTest,
    ::testing::Values(
        PatternCase{"AccentInFour", {4, true, 0}, {0, 10, 10, 10, 0}, {1, 2, 3, 4, 1}},
        PatternCase{"NoAccentStillCounts", {4, false, 0}, {10, 10, 10, 10, 10}, {1, 2, 3, 4, 1}},
        PatternCase{"StickClickInFour", {4, true, 1}, {1, 11, 11, 11, 1}, {1, 2, 3, 4, 1}},
        PatternCase{"DinkInThree", {3, true, 2}, {2, 12, 12, 2, 12}, {1, 2, 3, 1, 2}}),
    [](const auto& info) { return info.param.name; });

TEST_F(BeatClockTest, EachBeatIsTimedFromTheMomentThePreviousOneWasNoticed) {
  start();
  passAfter(0);
  // One millisecond short of the 500 ms interval at 120 BPM.
  EXPECT_FALSE(passAfter(499).click);
  // Noticed 30 ms late: that beat is recorded when noticed, and the next is due 500 ms later.
  EXPECT_TRUE(passAfter(31).click);
  EXPECT_EQ(clock.lastBeatTick(), ticks.now());
  EXPECT_FALSE(passAfter(499).click);
  // Due 500 ms after the late beat, not 1000 ms after the first one.
  EXPECT_TRUE(passAfter(1).click);
}

TEST_F(BeatClockTest, AStallOfSeveralIntervalsGivesOneClickAndNoCatchUp) {
  start();
  passAfter(0);
  // 2600 ms spans five intervals, yet the beat count rises by one only.
  EXPECT_TRUE(passAfter(2600).click);
  EXPECT_EQ(clock.beat(), 2);
  // Missed beats are not replayed: the next click comes a full 500 ms after the stall's click.
  EXPECT_FALSE(passAfter(0).click);
  EXPECT_FALSE(passAfter(499).click);
  EXPECT_TRUE(passAfter(1).click);
  EXPECT_EQ(clock.beat(), 3);
}

struct BarChangeCase {
  const char* name;
  int barBefore;
  int beatsBefore;
  int barAfter;
  std::vector<int> beatsAfter;
};

class BarChangeTest : public BeatClockTest, public ::testing::WithParamInterface<BarChangeCase> {};

TEST_P(BarChangeTest, TakesEffectAtTheNextBeat) {
  const BarChangeCase& c = GetParam();
  settings.current.beatsPerBar = c.barBefore;
  start();
  // Gives beatsBefore clicks: one at once, then one every 500 ms.
  clicksEvery(500, c.beatsBefore);
  ASSERT_EQ(clock.beat(), c.beatsBefore);
  settings.current.beatsPerBar = c.barAfter;
  std::vector<int> beats;
  for (std::size_t i = 0; i < c.beatsAfter.size(); ++i) {
    passAfter(500);
    beats.push_back(clock.beat());
  }
  EXPECT_EQ(beats, c.beatsAfter);
}

// A beat count past the new bar length wraps to 1, as when 6 of 7 becomes a bar of three (1, 2, 3,
// 1); a longer bar carries on counting (5, 6, 7, 1).
INSTANTIATE_TEST_SUITE_P(Bars, BarChangeTest,
                         ::testing::Values(BarChangeCase{"ShortenedSixOfSevenToThree", 7, 6, 3, {1, 2, 3, 1}},
                                           BarChangeCase{"LengthenedFourOfFourToSeven", 4, 4, 7, {5, 6, 7, 1}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(BeatClockTest, AccentAndSoundChangesTakeTheNextClick) {
  start();
  EXPECT_EQ(passAfter(0).click, 0);
  settings.current.soundChoice = 2;
  EXPECT_EQ(passAfter(500).click, 12);
  // Beats 3 and 4 pass, then beat 1 comes without the accent; after the accent returns, beats 2 to
  // 4 pass and beat 1 takes sound 2's accent slot again.
  settings.current.accentFirstBeat = false;
  passAfter(500);
  passAfter(500);
  EXPECT_EQ(passAfter(500).click, 12) << "beat 1 without the accent";
  settings.current.accentFirstBeat = true;
  passAfter(500);
  passAfter(500);
  passAfter(500);
  EXPECT_EQ(passAfter(500).click, 2);
}

TEST_F(BeatClockTest, StopThenStartRestartsTheBar) {
  start();
  clicksEvery(500, 3);
  EXPECT_EQ(clock.beat(), 3);
  clock.stop();
  ticks.advance(100);
  start();
  // Stopping and starting again resets the beat to 0, so the next pass is beat 1 with the accent
  // slot.
  EXPECT_EQ(clock.beat(), 0);
  EXPECT_EQ(passAfter(0).click, 0);
  EXPECT_EQ(clock.beat(), 1);
}

// What the clock foretells between two beats is what a pass that comes every millisecond records:
// the beat's tick and its click, through bar, accent and sound changes made in between.
TEST_F(BeatClockTest, TheUpcomingBeatIsWhatAPassOnTimeRecords) {
  settings.current = {3, true, 1};
  EXPECT_FALSE(clock.upcomingBeat(settings, ticks.now())) << "stopped";
  start();
  EXPECT_FALSE(clock.upcomingBeat(settings, ticks.now())) << "the first beat is due at once";
  passAfter(0);
  // Five settings cycle over twelve beats, so bar length, accent and sound change before nearly
  // every beat.
  const BeatSettings changes[] = {{3, true, 1}, {5, true, 2}, {5, false, 2}, {4, true, 0}, {3, true, 0}};
  for (int beat = 0; beat < 12; ++beat) {
    settings.current = changes[beat % 5];
    const auto upcoming = clock.upcomingBeat(settings, ticks.now());
    ASSERT_TRUE(upcoming);
    std::optional<SoundSlot> click;
    while (!click) click = passAfter(1).click;
    EXPECT_EQ(upcoming->tick, clock.lastBeatTick());
    EXPECT_EQ(upcoming->click, *click);
  }
  // At 250 BPM the interval is 240 ms, so 300 ms after the last beat it is already due and nothing
  // is upcoming.
  clock.setTempo(250);
  ticks.advance(300);
  EXPECT_FALSE(clock.upcomingBeat(settings, ticks.now())) << "a raised tempo made the beat due";
  clock.stop();
  EXPECT_FALSE(clock.upcomingBeat(settings, ticks.now()));
}

TEST_F(BeatClockTest, RaisingTheTempoGovernsTheBeatInProgress) {
  // At 40 BPM the interval is 1500 ms; 600 ms in, raising to 250 BPM (240 ms) makes the beat
  // overdue, so a pass with no time elapsed clicks.
  clock.setTempo(40);
  start();
  passAfter(0);
  EXPECT_FALSE(passAfter(600).click);
  clock.setTempo(250);
  EXPECT_TRUE(passAfter(0).click);
}

struct IntervalCase {
  std::int32_t tempo;
  std::int32_t beat;
  std::int32_t half;
};

class IntervalTest : public BeatClockTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(IntervalTest, TruncatesAndPacesTheClicksAndThePicture) {
  const IntervalCase& c = GetParam();
  clock.setTempo(c.tempo);
  EXPECT_EQ(clock.beatInterval(), c.beat);
  EXPECT_EQ(clock.halfInterval(), c.half);

  start();
  EXPECT_EQ(passAfter(0).indicator, kSpeakerOnSlot);
  // The speaker shows on until half the interval has passed and off from then until the next beat.
  EXPECT_EQ(passAfter(c.half - 1).indicator, kSpeakerOnSlot);
  EXPECT_EQ(passAfter(1).indicator, kSpeakerOffSlot);
  const BeatPass beforeBeat = passAfter(c.beat - c.half - 1);
  EXPECT_FALSE(beforeBeat.click);
  EXPECT_EQ(beforeBeat.indicator, kSpeakerOffSlot);
  const BeatPass onBeat = passAfter(1);
  EXPECT_TRUE(onBeat.click);
  EXPECT_EQ(onBeat.indicator, kSpeakerOnSlot);
}

// Intervals are 60000 / tempo truncated to whole ms, and the half is that result halved and
// truncated again; for example, 60000 / 70 = 857.1 gives 857, and 857 / 2 gives 428.
INSTANTIATE_TEST_SUITE_P(Tempos, IntervalTest,
                         ::testing::Values(IntervalCase{40, 1500, 750}, IntervalCase{70, 857, 428},
                                           IntervalCase{120, 500, 250}, IntervalCase{140, 428, 214},
                                           IntervalCase{180, 333, 166}, IntervalCase{250, 240, 120}));

TEST_F(BeatClockTest, ElapsedTimeHoldsAcrossTheCounterWrapping) {
  // 0xFFFFFF00 is 256 ms before the 32-bit counter wraps, so the 500 ms beat falls after the wrap.
  ticks.set(0xFFFFFF00u);
  start();
  EXPECT_TRUE(passAfter(0).click);
  EXPECT_FALSE(passAfter(499).click);  // the counter has wrapped to 0xF3
  EXPECT_LT(ticks.now(), 0xFFFFFF00u);
  EXPECT_TRUE(passAfter(1).click);
}

TEST_F(BeatClockTest, StartingRightAfterTheCounterWrapsStillClicksAtOnce) {
  ticks.set(10);
  start();
  // Start sets the last beat a million ticks back, which at a counter of 10 wraps around, yet the
  // first pass still sees a full interval elapsed and clicks.
  EXPECT_EQ(clock.lastBeatTick(), 10u - 1000000u);
  EXPECT_TRUE(passAfter(0).click);
}

}  // namespace
}  // namespace tickwell
