#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "assets/regular_file.h"
#include "assets/sound/output_clock.h"
#include "assets/sound/wav_reader.h"
#include "click_onsets.h"
#include "pulse_server.h"
#include "temp_dir.h"
#include "x_session.h"

namespace tickwell {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;

// Points of the client area: the controls' centres.
constexpr int kStartX = 250, kStartY = 259;
constexpr int kPlusTenX = 250, kPlusTenY = 92;
constexpr int kAccentX = 25, kAccentY = 155;

float filePeak(const char* file) {
  const auto bytes = readRegularFile(std::string(TICKWELL_SOURCE_DIR) + "/data/" + file, 1 << 20);
  const auto wav = readWav(*bytes);
  float peak = 0;
  for (const float v : wav->samples) peak = std::max(peak, std::abs(v));
  return peak;
}

// For a failure's message: every interval of the take.
std::string listed(const std::vector<double>& intervals) {
  std::ostringstream out;
  out << "intervals (ms):";
  for (const double v : intervals) out << ' ' << v;
  return out.str();
}

double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A beat is on the clock's grid when its interval is the tempo's within 2 ms (compared with the
// take's median, since the sink's sample clock runs a little off the steady clock), or longer by
// whole milliseconds: a beat the loop noticed a tick late, which the clock's rule never makes up.
// Most intervals are exact to a sample; while the mapping from the steady clock to the output
// glides to a settled offset, an interval moves by up to 0.2 % of itself.
constexpr double kGlide = 1.0 / OutputClock::kGlideDivisor;

bool onTheGrid(double intervalMs, double medianMs) {
  const double off = intervalMs - medianMs;
  const double wholeWithin = 0.25 + kGlide * medianMs;
  return std::abs(off) <= 2.0 || (off > 0 && off < 10 && std::abs(off - std::round(off)) <= wholeWithin);
}

// Exact to 0.1 ms: on the grid, or a whole number of milliseconds late.
bool exactlyPlaced(double intervalMs, double medianMs) {
  const double off = intervalMs - medianMs;
  return off > -0.1 && std::abs(off - std::round(off)) <= 0.1;
}

// The real program under Xvfb with a private sound server, driven by real clicks and recorded
// from the null sink.
class AudioE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pulse.ready()) << "the private PulseAudio daemon did not start";
    launch();
  }

  // Starts recording and the program, and waits for its window.
  void launch() {
    pulse.startRecording(take);
    program = std::make_unique<ChildProcess>(std::vector<std::string>{TICKWELL_BINARY}, TICKWELL_SOURCE_DIR,
                                             std::vector<std::string>{x.displayVariable(), pulse.serverVariable()},
                                             stderrPath);
    window = x.waitForWindow("Tickwell V1.0", 20s);
    ASSERT_TRUE(window);
  }

  // A click cut in two by a dropout of the machine (the audio thread or the sound server held off
  // for longer than the output holds) is heard as two onsets less than half a beat apart. Such a
  // take tells of the machine, not the program: `play` is run once more with the program started
  // afresh, and that take is judged. (A program that doubles its clicks fails the second as well.)
  // The first `unjudged` intervals are left out, as the test leaves them out.
  std::vector<testing::Onset> takeWithoutCutClicks(const std::function<std::vector<testing::Onset>()>& play,
                                                   std::size_t unjudged = 0) {
    const auto onsets = play();
    const auto intervals = intervalsMs(onsets);
    if (intervals.size() <= unjudged) return onsets;
    const double median = medianOf(intervals);
    const auto judged = intervals.begin() + static_cast<std::ptrdiff_t>(unjudged);
    if (std::none_of(judged, intervals.end(), [&](double v) { return v < median / 2; })) return onsets;
    std::cout << "a click cut in two, taken again; " << listed(intervals) << '\n';
    launch();
    if (HasFatalFailure()) return {};
    return play();
  }

  void click(int px, int py) {
    x.click(*window, px, py);
    std::this_thread::sleep_for(50ms);
  }

  // Presses Start, lets the metronome run (after `meanwhile`), presses Stop, closes the program,
  // checks that it ended quietly, and returns the clicks heard.
  std::vector<testing::Onset> playAndListen(std::chrono::milliseconds running, const std::function<void()>& meanwhile = {}) {
    click(kStartX, kStartY);
    if (meanwhile) meanwhile();
    std::this_thread::sleep_for(running);
    click(kStartX, kStartY);
    std::this_thread::sleep_for(1500ms);  // the last click rings out
    x.sendCloseRequest(*window);
    EXPECT_EQ(program->waitForExit(10s), 0);
    EXPECT_EQ(testing::readText(stderrPath), "") << "the program writes nothing";
    pulse.stopRecording();
    const auto bytes = readRegularFile(take, 64 << 20);
    const auto recording = bytes ? readWav(*bytes) : std::nullopt;
    EXPECT_TRUE(recording && recording->sampleRate == testing::PulseServer::kRate) << "no recording";
    if (!recording) return {};
    return testing::findOnsets(recording->samples, 0.05f, testing::PulseServer::kRate / 50);
  }

  static std::vector<double> intervalsMs(const std::vector<testing::Onset>& onsets) {
    std::vector<double> intervals;
    for (std::size_t i = 1; i < onsets.size(); ++i) {
      intervals.push_back((onsets[i].frame - onsets[i - 1].frame) * 1000.0 / testing::PulseServer::kRate);
    }
    return intervals;
  }

  testing::TempDir folder;
  testing::PulseServer pulse{folder.path()};
  testing::XSession x;
  const std::string take = (folder.path() / "take.wav").string();
  const std::string stderrPath = (folder.path() / "stderr.txt").string();
  std::unique_ptr<ChildProcess> program;
  std::optional<Window> window;
};

TEST_F(AudioE2eTest, EveryBeatIsHeardWithTheAccentOnBeatOne) {
  const auto onsets = takeWithoutCutClicks([&] {
    std::this_thread::sleep_for(5s);  // a new stream on the null sink starts playing up to seconds late
    return playAndListen(10s);
  });

  ASSERT_GE(onsets.size(), 19u) << "ten seconds at 120 beats a minute";
  EXPECT_LE(onsets.size(), 22u);
  const float accentPeak = filePeak("metroon.wav");
  const float normalPeak = filePeak("metrooff.wav");
  for (std::size_t i = 0; i < onsets.size(); ++i) {
    const bool heardAsAccent = std::abs(onsets[i].peak - accentPeak) < std::abs(onsets[i].peak - normalPeak);
    EXPECT_EQ(heardAsAccent, i % 4 == 0) << "click " << i << " peaks at " << onsets[i].peak;
  }
}

// Started soon after the window appears, before the output has settled: once the output plays,
// every click is on the clock's grid, with no run of displaced clicks while the mapping from the
// steady clock to the output settles. (Clicks asked for before the stream played at all sound
// together as it begins, and for its first second the null sink's own timing wanders by up to
// 3 ms: the first two intervals are not counted.)
TEST_F(AudioE2eTest, ClicksAreOnTheClocksGridAsSoonAsTheOutputPlays) {
  constexpr std::size_t kUnjudged = 2;
  const auto intervals = intervalsMs(takeWithoutCutClicks([&] {
    click(kAccentX, kAccentY);  // one sound for every beat, so every onset is found alike
    std::this_thread::sleep_for(500ms);
    return playAndListen(10s);
  }, kUnjudged));

  ASSERT_GE(intervals.size(), 15u);
  const double median = medianOf(intervals);
  EXPECT_NEAR(median, 500.0, 0.5);
  std::size_t exact = 0;
  for (std::size_t i = kUnjudged; i < intervals.size(); ++i) {
    EXPECT_TRUE(onTheGrid(intervals[i], median)) << "interval " << i << ": " << intervals[i] << " ms";
    if (exactlyPlaced(intervals[i], median)) ++exact;
  }
  // Half, not more: while the mapping glides to where the new stream's offset settles (seen over up
  // to eight seconds after a start, 3 ms in all), each interval moves by a fraction of a millisecond.
  // A placement that followed the callbacks' own jitter would leave almost none exact.
  EXPECT_GE(exact * 2, intervals.size() - kUnjudged) << "half the intervals exactly placed";
  if (HasFailure()) std::cout << listed(intervals) << '\n';
}

// At 250 beats a minute the whole program frozen for 0.3 s, as a swapping machine freezes it:
// one long interval (the clock plays no missed beat), then every beat back on the grid, with no
// doubled or missing click. (The click right after the thaw falls into the output's refill burst,
// placed before the mapping has settled: it may move by up to 5 ms, so the interval after the
// stall is only held to no doubled or missing click.)
TEST_F(AudioE2eTest, AStallOfTheWholeProgramCostsOneIntervalOnly) {
  const auto intervals = intervalsMs(takeWithoutCutClicks([&] {
    click(kAccentX, kAccentY);
    for (int i = 0; i < 13; ++i) click(kPlusTenX, kPlusTenY);  // 120 to 250
    std::this_thread::sleep_for(2s);
    return playAndListen(3s, [&] {
      std::this_thread::sleep_for(3s);
      program->signal(SIGSTOP);
      std::this_thread::sleep_for(300ms);
      program->signal(SIGCONT);
    });
  }));

  ASSERT_GE(intervals.size(), 20u);
  const double median = medianOf(intervals);
  EXPECT_NEAR(median, 240.0, 0.5);
  const auto stall = std::find_if(intervals.begin(), intervals.end(), [&](double v) { return v > median + 100; });
  ASSERT_NE(stall, intervals.end()) << "the stall shows as one long interval";
  EXPECT_LT(*stall, median + 400) << "one beat's wait, not a missing click";
  ASSERT_GE(intervals.end() - stall, 10);
  EXPECT_NEAR(stall[1], median, 10.0);
  for (auto it = stall + 2; it != intervals.end(); ++it) {
    EXPECT_TRUE(onTheGrid(*it, median)) << "interval " << it - intervals.begin() << " after the stall: " << *it << " ms";
  }
  std::cout << "the stall's interval: " << *stall << " ms, the next: " << stall[1] << " ms\n";
  if (HasFailure()) std::cout << listed(intervals) << '\n';
}

TEST(AudioE2eHungServerTest, AHungSoundServerDoesNotFreezeStartUp) {
  testing::TempDir folder;
  testing::PulseServer pulse(folder.path());
  ASSERT_TRUE(pulse.ready());
  pulse.freeze();
  testing::XSession x;
  ChildProcess program({TICKWELL_BINARY}, TICKWELL_SOURCE_DIR, {x.displayVariable(), pulse.serverVariable()},
                       (folder.path() / "stderr.txt").string());
  const auto window = x.waitForWindow("Tickwell V1.0", 20s);
  ASSERT_TRUE(window) << "start-up waited for the sound server";
  x.click(*window, kStartX, kStartY);
  std::this_thread::sleep_for(500ms);
  x.sendCloseRequest(*window);
  EXPECT_EQ(program.waitForExit(10s), 0);
}

}  // namespace
}  // namespace tickwell
