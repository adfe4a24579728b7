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
#include <utility>

#include "assets/regular_file.h"
#include "assets/sound/pulse_output.h"
#include "assets/sound/wav_reader.h"
#include "click_onsets.h"
#include "indicator_probe.h"
#include "machine_stall_watch.h"
#include "sound_server.h"
#include "temp_dir.h"
#include "x_session.h"

namespace tickwell {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::MachineStallWatch;
using Kind = testing::SoundServer::Kind;
using Options = testing::SoundServer::Options;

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

std::string listed(const std::vector<double>& intervals) {
  std::ostringstream out;
  out << "intervals (ms):";
  for (const double v : intervals) out << ' ' << v;
  return out.str();
}

// The beat's length at a tempo, in whole ms as the clock counts it: what every interval is judged
// against (a median moves when, on a loaded machine, most beats are noticed a tick late).
double beatMsAt(int bpm) { return static_cast<double>(60000 / bpm); }

double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The events the program counted that can move a click off its frame, as its stream shows them.
struct Counted {
  long lateClicks = 0, droppedClicks = 0, underflows = 0, serverSilences = 0, restarts = 0, realignments = 0,
       serverSkips = 0;
  Counted operator-(const Counted& before) const {
    return {lateClicks - before.lateClicks,         droppedClicks - before.droppedClicks, underflows - before.underflows,
            serverSilences - before.serverSilences, restarts - before.restarts,           realignments - before.realignments,
            serverSkips - before.serverSkips};
  }
};

// From `pactl list sink-inputs`: the program's stream's tickwell.* properties.
Counted countedIn(const std::string& inputs) {
  const auto value = [&](const std::string& name) {
    const std::string key = "tickwell." + name + " = \"";
    const std::size_t at = inputs.find(key);
    return at == std::string::npos ? 0L : std::atol(inputs.c_str() + at + key.size());
  };
  return {value("late-clicks"),     value("dropped-clicks"), value("underflows"),
          value("server-silences"), value("restarts"),       value("realignments"), value("server-skips")};
}

// From `pactl list sink-inputs`: the number of the program's stream, or -1.
int programInputIn(const std::string& inputs) {
  const std::size_t name = inputs.find("application.name = \"Tickwell\"");
  const std::size_t block = name == std::string::npos ? std::string::npos : inputs.rfind("Sink Input #", name);
  return block == std::string::npos ? -1 : std::atoi(inputs.c_str() + block + 12);
}

// Each click sounds on the frame of its tick, so an interval is the beat's to the sample (the
// output's frames are the sink's, whatever the sink's clock does against the steady one), or
// longer by whole milliseconds: a beat the loop noticed a tick late, which the clock never makes up.
// Any other interval must be explained by an event the program counted: silence the server played
// where the output ran dry (an underflow, or a silence the server put in without saying so, which
// the program sees in what it is asked for) or the tick counter moving its offset lengthens one
// interval each. A server that ends an underrun drops the head of the data that ends it, up to
// what its sink had already played as silence (bench/underrun_probe measures it: 10 or 20 ms), so
// the click there may be cut: the interval before it longer, the one after it shorter, the two
// together no shorter than two beats. An underflow explains such a pair once. A server skip (the
// server took frames ahead of time) explains one shorter interval. So does a graph cycle the
// recorder missed, as the server's log tells: the recording lacks it. A stall of the machine itself
// (MachineStallWatch) explains two intervals of any length: the recorder lost time too. Any other
// shorter interval is a misplaced click, and so is a click the program counted as late or dropped.
struct Judgement {
  std::size_t exact = 0, wholeMsLate = 0, explained = 0, cutByAnUnderrun = 0, skipped = 0, missedByTheRecorder = 0,
              acrossAStall = 0;
  std::vector<std::size_t> misplaced;
};

// What the program cannot count but the recording shows: the machine's stalls, and the graph
// cycles the recorder missed.
struct OutsideTheProgram {
  std::size_t machineStalls = 0;
  std::size_t recorderCyclesMissed = 0;
};

Judgement judge(const std::vector<double>& intervals, double beatMs, const Counted& counted, const OutsideTheProgram& outside) {
  constexpr double kSample = 0.05;
  const auto wholeMsLate = [](double off) { return off > 0.5 && std::abs(off - std::round(off)) <= kSample; };
  const auto explanations = static_cast<std::size_t>(counted.underflows + counted.serverSilences + counted.realignments);
  Judgement j;
  bool lastExplained = false;
  for (std::size_t i = 0; i < intervals.size(); ++i) {
    const double off = intervals[i] - beatMs;
    const bool explainedBefore = std::exchange(lastExplained, false);
    if (std::abs(off) <= kSample) {
      ++j.exact;
    } else if (wholeMsLate(off)) {
      ++j.wholeMsLate;
    } else if (off > 0 && j.explained < explanations) {
      ++j.explained;
      lastExplained = true;
    } else if (off < 0 && explainedBefore && j.cutByAnUnderrun < static_cast<std::size_t>(counted.underflows) &&
               intervals[i - 1] + intervals[i] >= 2 * beatMs - kSample) {
      ++j.cutByAnUnderrun;
    } else if (off < 0 && j.skipped < static_cast<std::size_t>(counted.serverSkips)) {
      ++j.skipped;  // the server skipped part of the stream before this click
    } else if (off < 0 && j.missedByTheRecorder < outside.recorderCyclesMissed) {
      ++j.missedByTheRecorder;
    } else if (j.acrossAStall < 2 * outside.machineStalls) {
      ++j.acrossAStall;
    } else {
      j.misplaced.push_back(i);
    }
  }
  return j;
}

// The real program under Xvfb with a private sound server, driven by real clicks and recorded
// from the null sink.
class AudioE2e {
 public:
  explicit AudioE2e(Options options) : server(folder.path() / "server", options) {}

  // Starts the program, recording from before it starts unless told not to (a recording keeps
  // the sink awake).
  void launch(bool record = true) {
    if (record) startRecording();
    program = std::make_unique<ChildProcess>(std::vector<std::string>{TICKWELL_BINARY}, TICKWELL_SOURCE_DIR,
                                             std::vector<std::string>{x.displayVariable(), server.serverVariable()},
                                             stderrPath);
    window = x.waitForWindow("Tickwell V1.0", 20s);
  }

  void click(int px, int py) {
    x.click(*window, px, py);
    std::this_thread::sleep_for(50ms);
  }
  void setTempo(int bpm) {
    for (int tempo = 120; tempo < bpm; tempo += 10) click(kPlusTenX, kPlusTenY);
  }

  // Closes the program and checks that it ended quietly.
  void close() {
    x.sendCloseRequest(*window);
    EXPECT_EQ(program->waitForExit(10s), 0);
    EXPECT_EQ(testing::readText(stderrPath), "") << "the program writes nothing";
  }

  // The clicks recorded in `take`, at the sink's `rate`.
  std::vector<testing::Onset> onsetsIn(const std::string& take, int rate = 0) {
    if (rate == 0) rate = server.rate();
    const auto bytes = readRegularFile(take, 64 << 20);
    const auto recording = bytes ? readWav(*bytes) : std::nullopt;
    EXPECT_TRUE(recording && recording->sampleRate == rate) << "no recording";
    if (!recording) return {};
    return testing::findOnsets(recording->samples, 0.05f, static_cast<std::size_t>(rate / 50));
  }

  std::vector<double> intervalsMs(const std::vector<testing::Onset>& onsets, int rate = 0) const {
    if (rate == 0) rate = server.rate();
    std::vector<double> intervals;
    for (std::size_t i = 1; i < onsets.size(); ++i) {
      intervals.push_back(static_cast<double>(onsets[i].frame - onsets[i - 1].frame) * 1000.0 / rate);
    }
    return intervals;
  }

  // Returns once the recorder takes in sound: a recorder of an idle sink begins late.
  void startRecording(bool natively = false) {
    server.startRecording(take, natively);
    recording = true;
    waitForSoundIn(take);
  }
  // A null sink that sat idle wakes only at the end of its long idle block, which can hold up a
  // stream started meanwhile by most of a second; a recorder taking in sound has woken it.
  static void waitForSoundIn(const std::string& path) {
    for (int i = 0; i < 500 && !(std::filesystem::exists(path) && std::filesystem::file_size(path) > 8192); ++i) {
      std::this_thread::sleep_for(10ms);
    }
  }

  // Presses Start, lets the metronome run (after `meanwhile`), presses Stop and returns the
  // clicks recorded; `duringTake` is what the program counted meanwhile.
  std::vector<testing::Onset> playAndListen(std::chrono::milliseconds running, const std::function<void()>& meanwhile = {}) {
    if (!recording) startRecording();
    const Counted before = counted();
    const auto startPressedAt = MachineStallWatch::Clock::now();
    startPressedAtFrame = recordedFrames(take);
    click(kStartX, kStartY);
    if (meanwhile) meanwhile();
    std::this_thread::sleep_for(running);
    click(kStartX, kStartY);
    std::this_thread::sleep_for(1500ms);  // the last click rings out
    duringTake = counted() - before;
    outsideTake = {machineStalls.stallsSince(startPressedAt).size(),
                   static_cast<std::size_t>(server.recorderCyclesMissedSince(startPressedAt))};
    server.stopRecording();
    recording = false;
    return onsetsIn(take);
  }

  // A shell busy loop on the machine, as a user's busy machine has: it never yields, at the
  // program's own priority.
  void loadTheMachine() {
    hog = std::make_unique<ChildProcess>(std::vector<std::string>{"sh", "-c", "while :; do :; done"}, folder.path().string(),
                                         std::vector<std::string>{});
  }

  // Every interval judged is on the grid, and at least half exactly the beat's. How many beats the
  // loop notices a tick late is the machine's (a neighbour's load took a quiet take here from all
  // to 11 of 20); a click placed anywhere but on its tick's frame makes a short interval, which
  // is never on the grid. bench/record_clicks measures the share exact.
  // Where the take has an outage (the server gone, the program frozen, the machine stopped), the
  // clicks it cut off are dropped.
  void expectOnTheGrid(const std::vector<double>& intervals, double beatMs, const Counted& counted, bool outage = false) {
    const Judgement j = judge(intervals, beatMs, counted, outsideTake);
    for (const std::size_t i : j.misplaced) ADD_FAILURE() << "interval " << i << " is off the grid: " << intervals[i] << " ms";
    if (!outage && outsideTake.machineStalls == 0) {
      EXPECT_EQ(counted.lateClicks, 0) << "clicks that reached the output after their frame";
      EXPECT_EQ(counted.droppedClicks, 0) << "clicks not played";
    }
    EXPECT_GE((j.exact + 1) * 2, intervals.size()) << j.exact << " exact of " << intervals.size();
    std::cout << server.name() << (hog ? " under a busy loop" : "") << ": " << j.exact << " exact, " << j.wholeMsLate
              << " whole ms late, " << j.explained << " longer by a counted event, " << j.cutByAnUnderrun
              << " cut by an underrun, " << j.skipped << " shorter by a counted skip, " << j.missedByTheRecorder
              << " shorter by a cycle the recorder missed, " << j.acrossAStall << " across a stall of the machine ("
              << outsideTake.recorderCyclesMissed << " cycles the recorder missed, " << outsideTake.machineStalls
              << " machine stalls; " << counted.underflows << " underflows, "
              << counted.serverSilences << " server silences, " << counted.serverSkips << " server skips, "
              << counted.realignments << " realignments, "
              << counted.lateClicks << " late and " << counted.droppedClicks << " dropped clicks counted), of "
              << intervals.size() << '\n';
    if (::testing::Test::HasFailure()) std::cout << listed(intervals) << '\n';
  }

  // How far the recorder has come: its 16-bit mono frames, after the WAV header.
  static std::size_t recordedFrames(const std::string& path) {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path, error);
    return error || bytes < 44 ? 0 : (bytes - 44) / 2;
  }

  // What the program's stream shows of its counters now.
  Counted counted() const { return countedIn(server.pactl("list sink-inputs")); }

  testing::TempDir folder;
  testing::SoundServer server;
  testing::XSession x;
  const std::string take = (folder.path() / "take.wav").string();
  bool recording = false;
  const std::string stderrPath = (folder.path() / "stderr.txt").string();
  std::unique_ptr<ChildProcess> program;
  std::optional<Window> window;
  Counted duringTake;
  MachineStallWatch machineStalls;
  OutsideTheProgram outsideTake;
  std::size_t startPressedAtFrame = 0;  // in the take, as near as the recorder's writes tell
  std::unique_ptr<ChildProcess> hog;
};

struct ServerCase {
  const char* name;
  Options options;
  bool loaded = false;  // with a shell busy loop running
};

std::string nameOf(const ::testing::TestParamInfo<ServerCase>& info) { return info.param.name; }
void PrintTo(const ServerCase& c, std::ostream* out) { *out << c.name; }

const ServerCase kPulseAudioBusy{"PulseAudioBusy", {Kind::PulseAudio, true, false}};
const ServerCase kPulseAudioAlone{"PulseAudioAlone", {Kind::PulseAudio, false, false}};
const ServerCase kPipeWireAlone{"PipeWireAlone", {Kind::PipeWire, false, false}};
const ServerCase kPulseAudioLoaded{"PulseAudioUnderABusyLoop", {Kind::PulseAudio, false, false}, true};
const ServerCase kPipeWireLoaded{"PipeWireUnderABusyLoop", {Kind::PipeWire, false, false}, true};

class AudioE2eTest : public ::testing::TestWithParam<ServerCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(e2e.server.ready()) << e2e.server.name() << " did not start";
    if (GetParam().loaded) e2e.loadTheMachine();
    e2e.launch();
    ASSERT_TRUE(e2e.window);
  }

  AudioE2e e2e{GetParam().options};
};

TEST(AudioE2eAccentTest, EveryBeatIsHeardWithTheAccentOnBeatOne) {
  AudioE2e e2e(kPulseAudioBusy.options);
  ASSERT_TRUE(e2e.server.ready());
  e2e.launch();
  ASSERT_TRUE(e2e.window);
  const auto onsets = e2e.playAndListen(10s);
  e2e.close();

  ASSERT_GE(onsets.size(), 19u) << "ten seconds at 120 beats a minute";
  EXPECT_LE(onsets.size(), 22u);
  const float accentPeak = filePeak("metroon.wav");
  const float normalPeak = filePeak("metrooff.wav");
  for (std::size_t i = 0; i < onsets.size(); ++i) {
    const bool heardAsAccent = std::abs(onsets[i].peak - accentPeak) < std::abs(onsets[i].peak - normalPeak);
    EXPECT_EQ(heardAsAccent, i % 4 == 0) << "click " << i << " peaks at " << onsets[i].peak;
  }
}

// Start pressed half a second after the window appears, at 250 beats a minute: every interval on
// the grid, from the first.
TEST_P(AudioE2eTest, ClicksAreOnTheGridFromTheFirst) {
  e2e.click(kAccentX, kAccentY);  // one sound for every beat, so every onset is found alike
  e2e.setTempo(250);
  std::this_thread::sleep_for(500ms);
  const auto onsets = e2e.playAndListen(5s);
  const auto intervals = e2e.intervalsMs(onsets);
  e2e.close();

  ASSERT_GE(intervals.size(), 19u);
  // The first beat's own click, not the second's: a lost first click leaves the grid whole.
  const double firstMs = (static_cast<double>(onsets[0].frame) - static_cast<double>(e2e.startPressedAtFrame)) * 1000.0 / e2e.server.rate();
  std::cout << "the first click, after Start was pressed: " << firstMs << " ms\n";
  EXPECT_LT(firstMs, beatMsAt(250)) << "the first beat's click is heard";
  e2e.expectOnTheGrid(intervals, beatMsAt(250), e2e.duringTake);
}

// At 250 beats a minute the whole program frozen for 0.3 s, as a swapping machine freezes it:
// one long interval (the clock plays no missed beat), then every interval on the grid again.
TEST_P(AudioE2eTest, AStallOfTheWholeProgramCostsOneIntervalOnly) {
  constexpr auto kStop = 300ms;
  e2e.click(kAccentX, kAccentY);
  e2e.setTempo(250);
  std::this_thread::sleep_for(500ms);
  auto intervals = e2e.intervalsMs(e2e.playAndListen(3s, [&] {
    std::this_thread::sleep_for(3s);
    e2e.program->signal(SIGSTOP);
    std::this_thread::sleep_for(kStop);
    e2e.program->signal(SIGCONT);
  }));
  e2e.close();

  ASSERT_GE(intervals.size(), 20u);
  const double median = medianOf(intervals);
  EXPECT_NEAR(median, 240.0, 0.5);
  // The beat before the stop came at most a beat before it, the next one no sooner than its end:
  // the interval is the stop and up to a beat more (a stop that begins just after a beat lengthens
  // its interval by only 60 ms: the next beat was due 240 ms in).
  const double stopMs = std::chrono::duration<double, std::milli>(kStop).count();
  const auto stall = std::max_element(intervals.begin(), intervals.end());
  // A click the stop cut off is dropped, and counted; but PipeWire keeps what it had of the click
  // short of a graph cycle when the stream ran dry, and plays it as the stream resumes: an onset of
  // its own at the stop's end, so the stop's interval is the two around it.
  if (e2e.duringTake.droppedClicks > 0 && std::next(stall) != intervals.end() && *std::next(stall) < median - 0.5) {
    *stall += *std::next(stall);
    intervals.erase(std::next(stall));
  }
  EXPECT_GE(*stall, stopMs - 1) << "the stall shows as one long interval";
  EXPECT_LT(*stall, 2 * median + 300) << "one beat's wait and the stall, not a missing click";
  std::cout << "the stall's interval: " << *stall << " ms\n";
  intervals.erase(stall);
  e2e.expectOnTheGrid(intervals, beatMsAt(250), e2e.duringTake, true);
}

// At 250 beats a minute the server that clients talk to stopped for 150 ms, three times, as a
// starved one stops. PipeWire's graph runs on without it, and plays the stream on from where it
// stopped, so the clicks stay on their frames; any interval the stop lengthens is explained by what
// the program counted. The recorder is PipeWire's own client, which the stop does not touch, so a
// click moved by the stop shows as a short interval. (PulseAudio's null sink instead renders
// all it missed at once when its daemon goes on: the stream runs dry, and a click due meanwhile is
// lost, as in any outage.)
// Run on demand (--gtest_also_run_disabled_tests): 1 take in about 14 had a stop lengthen its
// interval by a request's frames more than the others, and a click two beats later those frames
// early, then on the grid again, as if the server took back frames it had held; the program
// counted nothing for it, so nothing explains it yet.
class AudioE2eServerStallTest : public AudioE2eTest {};

TEST_P(AudioE2eServerStallTest, DISABLED_AServerThatStallsHoldingTheStreamMovesNoClick) {
  e2e.click(kAccentX, kAccentY);
  e2e.setTempo(250);
  e2e.server.stopRecording();
  e2e.startRecording(true);  // a recorder that the stop does not stop
  std::this_thread::sleep_for(500ms);
  auto onsets = e2e.playAndListen(1s, [&] {
    for (int stall = 0; stall < 3; ++stall) {
      std::this_thread::sleep_for(1500ms);
      e2e.server.stall(150ms);
    }
  });
  e2e.close();
  // A stop inside a click holds the click's rest, which then sounds as an onset of its own, but
  // quieter than any click's head: it is not a click, and its interval joins the stop's.
  const float clickPeak = filePeak("metrooff.wav");
  const auto rests = std::remove_if(onsets.begin(), onsets.end(), [&](const testing::Onset& o) { return o.peak < 0.95f * clickPeak; });
  EXPECT_LE(onsets.end() - rests, 3) << "at most one click's rest a stop";
  onsets.erase(rests, onsets.end());
  const auto intervals = e2e.intervalsMs(onsets);

  ASSERT_GE(intervals.size(), 20u);
  e2e.expectOnTheGrid(intervals, beatMsAt(250), e2e.duringTake);
}

INSTANTIATE_TEST_SUITE_P(Servers, AudioE2eTest,
                         ::testing::Values(kPulseAudioAlone, kPulseAudioBusy, kPipeWireAlone, kPulseAudioLoaded, kPipeWireLoaded), nameOf);
INSTANTIATE_TEST_SUITE_P(Servers, AudioE2eServerStallTest, ::testing::Values(kPipeWireAlone, kPipeWireLoaded), nameOf);

// What a volume mixer shows: one stream, by the application's name and icon, that lives as long
// as the program, stopped (idle long enough to be corked) and clicking.
class AudioStreamE2eTest : public ::testing::TestWithParam<ServerCase> {
 protected:
  AudioE2e e2e{GetParam().options};
};

TEST_P(AudioStreamE2eTest, OneStreamNamedForTheProgramForTheWholeRun) {
  ASSERT_TRUE(e2e.server.ready());
  const std::string events = (e2e.folder.path() / "events.txt").string();
  const ChildProcess subscriber({"sh", "-c", "exec timeout 60 stdbuf -oL pactl subscribe > " + events}, e2e.folder.path().string(),
                                {e2e.server.serverVariable()});
  std::this_thread::sleep_for(500ms);
  e2e.launch(false);
  ASSERT_TRUE(e2e.window);
  std::this_thread::sleep_for(kPulseIdleBeforeCork + 1s);
  e2e.click(kStartX, kStartY);
  std::this_thread::sleep_for(2s);
  const std::string inputs = e2e.server.pactl("list sink-inputs");
  std::this_thread::sleep_for(kPulseIdleBeforeCork + 1s);
  e2e.click(kStartX, kStartY);
  std::this_thread::sleep_for(2s);
  const std::string whileRunning = testing::readText(events);
  e2e.close();

  for (const char* property : {"application.name = \"Tickwell\"", "application.icon_name = \"example.tickwell.Tickwell\"",
                               "application.id = \"example.tickwell.Tickwell\"", "media.role = \"production\"",
                               "media.name = \"Metronome clicks\""}) {
    EXPECT_NE(inputs.find(property), std::string::npos) << property << " in\n" << inputs;
  }
  const auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = whileRunning.find(what); at != std::string::npos; at = whileRunning.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("'new' on sink-input"), 1u) << whileRunning;
  EXPECT_EQ(count("'remove' on sink-input"), 0u) << whileRunning;
}

INSTANTIATE_TEST_SUITE_P(Servers, AudioStreamE2eTest, ::testing::Values(kPulseAudioAlone, kPipeWireAlone), nameOf);

// The server killed and started again while the metronome clicks, as a crash or an update does:
// the speaker flashes on throughout, and the clicks come back on their own within 1.5 s of the
// server's return, on the grid.
class AudioRestartE2eTest : public AudioE2eTest {};

TEST_P(AudioRestartE2eTest, ClicksComeBackWhenTheServerRestarts) {
  e2e.click(kAccentX, kAccentY);
  e2e.click(kStartX, kStartY);
  std::this_thread::sleep_for(3s);

  // Watch the speaker from another thread while the server goes and comes back.
  std::atomic<bool> watching{true};
  std::vector<std::pair<std::chrono::steady_clock::time_point, bool>> shown;
  std::thread watcher([&] {
    testing::XSession& x = e2e.x;
    while (watching) {
      shown.emplace_back(std::chrono::steady_clock::now(), testing::speakerOnShown(x, *e2e.window));
      std::this_thread::sleep_for(40ms);
    }
  });
  std::this_thread::sleep_for(600ms);
  const Counted before = e2e.counted();
  ASSERT_TRUE(e2e.server.restart()) << e2e.server.name() << " did not come back";
  const std::string take = (e2e.folder.path() / "after.wav").string();
  e2e.server.startRecording(take);
  std::this_thread::sleep_for(8s);
  watching = false;
  watcher.join();
  e2e.click(kStartX, kStartY);
  std::this_thread::sleep_for(1500ms);
  const Counted meanwhile = e2e.counted() - before;
  e2e.server.stopRecording();
  e2e.close();

  std::chrono::milliseconds longestUnchanged{0};
  for (std::size_t i = 1, since = 0; i < shown.size(); ++i) {
    if (shown[i].second != shown[since].second) since = i;
    longestUnchanged = std::max(longestUnchanged, std::chrono::duration_cast<std::chrono::milliseconds>(shown[i].first - shown[since].first));
  }
  EXPECT_LT(longestUnchanged, 450ms) << "the speaker flashes on every beat throughout";

  auto onsets = e2e.onsetsIn(take);
  // A sound at the take's very start is a click the recording began inside of.
  if (!onsets.empty() && onsets[0].frame < static_cast<std::size_t>(e2e.server.rate() / 100)) onsets.erase(onsets.begin());
  ASSERT_GE(onsets.size(), 12u) << "clicks heard again";
  EXPECT_LT(static_cast<double>(onsets[0].frame) / e2e.server.rate(), 1.5) << "within 1.5 s of the server's return";
  const auto intervals = e2e.intervalsMs(onsets);
  e2e.expectOnTheGrid(intervals, beatMsAt(120), meanwhile, true);
}

INSTANTIATE_TEST_SUITE_P(Servers, AudioRestartE2eTest, ::testing::Values(kPulseAudioAlone, kPipeWireAlone), nameOf);

// A headset plugged in while the metronome clicks: the server moves the stream to it (another rate,
// another latency); then it is unplugged, and the server moves the stream back. The clicks go on,
// on the grid, on each device from the first beat after each switch.
class AudioDeviceSwitchE2eTest : public ::testing::TestWithParam<ServerCase> {};

TEST_P(AudioDeviceSwitchE2eTest, ClicksFollowTheStreamToAHeadsetAndBack) {
  AudioE2e e2e(GetParam().options);
  ASSERT_TRUE(e2e.server.ready());
  if (GetParam().loaded) e2e.loadTheMachine();
  constexpr int kHeadsetRate = 44100;
  const int headset = e2e.server.loadNullSink("headset", kHeadsetRate);
  ASSERT_GE(headset, 0);
  e2e.launch();
  ASSERT_TRUE(e2e.window);
  const std::string headsetTake = (e2e.folder.path() / "headset.wav").string();
  const auto headsetRecorder = e2e.server.record("headset", kHeadsetRate, headsetTake);
  AudioE2e::waitForSoundIn(headsetTake);
  const std::size_t headsetFramesBefore = AudioE2e::recordedFrames(headsetTake);
  e2e.click(kAccentX, kAccentY);
  e2e.setTempo(250);
  std::this_thread::sleep_for(500ms);
  std::string movedTo;
  const auto onsets = e2e.playAndListen(4s, [&] {
    std::this_thread::sleep_for(4s);
    const int input = programInputIn(e2e.server.pactl("list sink-inputs"));
    EXPECT_TRUE(e2e.server.moveInput(input, "headset"));
    for (int i = 0; i < 20 && (movedTo = e2e.server.sinkOf(input)) != "headset"; ++i) std::this_thread::sleep_for(100ms);
    std::this_thread::sleep_for(4s);
    // Its recorder goes first: the server would move it to another device too.
    headsetRecorder->signal(SIGINT);
    headsetRecorder->waitForExit(5s);
    e2e.server.unloadModule(headset);
  });
  e2e.close();

  // The sink's take holds the clicks before the move and after the return, apart by the time on
  // the headset.
  const auto intervals = e2e.intervalsMs(onsets);
  const auto onHeadset = e2e.intervalsMs(e2e.onsetsIn(headsetTake, kHeadsetRate), kHeadsetRate);
  ASSERT_GT(headsetFramesBefore, 0u) << "the headset's recorder took in nothing";
  ASSERT_EQ(movedTo, "headset") << "the server moved the stream";
  ASSERT_GE(onHeadset.size(), 8u) << "the clicks went on through the headset (its take: "
                                  << AudioE2e::recordedFrames(headsetTake) << " frames)";
  const auto away = std::max_element(intervals.begin(), intervals.end());
  ASSERT_NE(away, intervals.end());
  const std::vector<double> before(intervals.begin(), away);
  const std::vector<double> after(std::min(away + 2, intervals.end()), intervals.end());  // from the first beat back
  ASSERT_GE(before.size(), 8u) << listed(intervals);
  ASSERT_GE(after.size(), 8u) << "and came back: " << listed(intervals);
  for (const auto& [what, judged] : {std::pair{"before the move", before},
                                     std::pair{"on the headset", std::vector<double>(onHeadset.begin() + 1, onHeadset.end())},
                                     std::pair{"back on the sink", after}}) {
    SCOPED_TRACE(what);
    e2e.expectOnTheGrid(judged, beatMsAt(250), e2e.duringTake, true);
  }
}

// Headphones at 96 kHz chosen as the desktop's output while the metronome is stopped: the next
// Start plays through them, its first click on the grid with the rest.
TEST_P(AudioDeviceSwitchE2eTest, StartPlaysOnTheDeviceChosenWhileStopped) {
  AudioE2e e2e(GetParam().options);
  ASSERT_TRUE(e2e.server.ready());
  if (GetParam().loaded) e2e.loadTheMachine();
  constexpr int kHeadphonesRate = 96000;
  ASSERT_GE(e2e.server.loadNullSink("headphones", kHeadphonesRate), 0);
  e2e.launch();
  ASSERT_TRUE(e2e.window);
  e2e.click(kAccentX, kAccentY);
  e2e.setTempo(250);
  ASSERT_TRUE(e2e.server.setDefaultSink("headphones"));
  ASSERT_EQ(e2e.server.pactl("get-default-sink"), "headphones\n");
  const std::string take = (e2e.folder.path() / "headphones.wav").string();
  const auto recorder = e2e.server.record("headphones", kHeadphonesRate, take);
  AudioE2e::waitForSoundIn(take);
  e2e.playAndListen(3s);
  recorder->signal(SIGINT);
  recorder->waitForExit(5s);
  e2e.close();

  const auto intervals = e2e.intervalsMs(e2e.onsetsIn(take, kHeadphonesRate), kHeadphonesRate);
  ASSERT_GE(intervals.size(), 10u) << "the clicks play through the headphones";
  e2e.expectOnTheGrid(intervals, beatMsAt(250), e2e.duringTake);
}

INSTANTIATE_TEST_SUITE_P(Servers, AudioDeviceSwitchE2eTest,
                         ::testing::Values(kPulseAudioAlone, kPipeWireAlone, kPulseAudioLoaded, kPipeWireLoaded), nameOf);

// While stopped the stream holds the sound card no longer than a desktop's idle timeout, so it
// can sleep; the first click after Start still comes at once, and on the grid with the others.
TEST(AudioSuspendE2eTest, TheSinkSleepsWhileStoppedAndTheFirstClickIsOnTime) {
  AudioE2e e2e({Kind::PulseAudio, false, true});
  ASSERT_TRUE(e2e.server.ready());
  e2e.launch(false);
  ASSERT_TRUE(e2e.window);
  e2e.click(kAccentX, kAccentY);
  const auto sinkState = [&] {
    const std::string sinks = e2e.server.pactl("list sinks short");
    return sinks.find("SUSPENDED") != std::string::npos ? "suspended" : "awake";
  };
  std::this_thread::sleep_for(3s);
  EXPECT_STREQ(sinkState(), "suspended") << "stopped after start-up";
  const auto intervals = e2e.intervalsMs(e2e.playAndListen(5s));
  std::this_thread::sleep_for(5s);
  EXPECT_STREQ(sinkState(), "suspended") << "stopped again";
  e2e.close();

  ASSERT_GE(intervals.size(), 8u);
  e2e.expectOnTheGrid(intervals, beatMsAt(120), e2e.duringTake);
}

TEST(AudioE2eHungServerTest, AHungSoundServerDoesNotFreezeStartUp) {
  testing::TempDir folder;
  testing::SoundServer server(folder.path());
  ASSERT_TRUE(server.ready());
  server.freeze();
  testing::XSession x;
  ChildProcess program({TICKWELL_BINARY}, TICKWELL_SOURCE_DIR, {x.displayVariable(), server.serverVariable()},
                       (folder.path() / "stderr.txt").string());
  const auto window = x.waitForWindow("Tickwell V1.0", 20s);
  ASSERT_TRUE(window) << "start-up waited for the sound server";
  x.click(*window, kStartX, kStartY);
  std::this_thread::sleep_for(500ms);
  x.sendCloseRequest(*window);
  EXPECT_EQ(program.waitForExit(10s), 0);
  EXPECT_EQ(testing::readText((folder.path() / "stderr.txt").string()), "");
}

}  // namespace
}  // namespace tickwell
