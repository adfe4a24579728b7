// The beat clock on the tick counter kept by the output's frames, the ClickBank and its mixer,
// driven through timelines of a simulated sound server: where each click is heard, in the
// device's own frames, and what the counter reads on every pass of the loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "assets/sound/click_bank.h"
#include "assets/sound/click_scheduler.h"
#include "assets/sound/frame_tick_counter.h"
#include "assets/sound/mixer_format.h"
#include "core/beat_clock.h"
#include "detached_output.h"
#include "temp_dir.h"
#include "wav_fixtures.h"

namespace tickwell {
namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kFramesPerMs = kOutputRate / 1000;

std::int64_t gSteadyNs = 0;
std::int64_t fakeSteady() { return gSteadyNs; }

class Settings final : public BeatSettingsSource {
 public:
  BeatSettings beatSettings() const override { return current; }
  BeatSettings current{4, false, 0};
};

// Each slot's click has a level of its own, so the one heard tells which it is.
constexpr SoundSlot kSlots[] = {accentSlot(0), normalSlot(0), accentSlot(1), normalSlot(1)};
float levelOf(SoundSlot slot) { return 0.2f + 0.2f * static_cast<float>(std::find(std::begin(kSlots), std::end(kSlots), slot) - std::begin(kSlots)); }

// What the user does while the metronome runs, at a moment of the run.
struct Action {
  enum class What { Stop, Start, Tempo, Bar, Accent, Sound };
  double ms;
  What what;
  int value = 0;
};

// One timeline. The server wakes every 10 ms (plus `jitterMs`, a pattern that does not line up
// with the beats) and asks for what its queue of `queueMs` lacks; the client answers after
// `clientDelayMs`. Times are in ms from the start of the run.
struct Timeline {
  const char* what;
  int bpm = 120;
  double seconds = 30;
  double passMs = 0.1;                      // one pass of the loop
  double underrunExtraMs = 0;               // after running dry, the server asks for this much more
  double catchUpPieceMs = 0;                // and asks for it in parts of this size, all at once
  double startMs = 1000;                    // Start pressed
  double streamStartMs = 0;                 // the stream's first request
  double corkedUntilMs = 0;                 // after its first fill the stream waits for this
  bool pairs = false;                       // each request answered in two halves, a moment apart
  bool skipsLateFrames = true;              // an underrun skips what comes late, or inserts silence
  double ppm = 0;                           // the device's drift against the steady clock
  std::function<double(double)> jitterMs = [](double) { return 0.0; };
  std::function<double(double)> clientDelayMs = [](double) { return 0.0; };
  double queueGrowsAtMs = -1;               // the server's queue grows by 256 frames
  double clientStallMs = -1, clientStallLengthMs = 0;    // the output's thread stops
  double programStallMs = -1, programStallLengthMs = 0;  // the whole program stops
  // Every `heldEvery`th beat, a busy machine keeps the loop from running for `heldMs`: right after
  // it records the beat (`heldBeforeBeat` false), or from a millisecond before the beat is due, so
  // that it is noticed late.
  int heldEvery = 0;
  double heldMs = 0;
  bool heldBeforeBeat = false;
  bool lateBeatKeepsItsClick = false;       // held so long that the click handed over ahead began
  std::vector<Action> actions{};
  double serverGoneMs = -1, serverBackMs = -1;           // the server goes away (and comes back: a new stream)
  // The server moves the stream to another device: after a pause, that device holds `movedQueueMs`
  // and wakes every `movedWakeMs`.
  double movedAtMs = -1, movedPauseMs = 0, movedQueueMs = 60, movedWakeMs = 10;
  // The device sleeps, or the server stalls: it neither plays the stream nor asks, and holds
  // what it has.
  double suspendedMs = -1, suspendedLengthMs = 0;
  // At these moments the server plays 256 frames of silence, not read from the stream, and says
  // nothing (PipeWire's server does so when the stream's queue cannot fill a graph cycle).
  std::vector<double> unreportedSilencesMs{};
  // At these moments the server skips 256 frames of the stream, unplayed, and says nothing.
  std::vector<double> unreportedSkipsMs{};
  std::size_t unusualIntervals = 0;         // at most: intervals across a gap the row makes, longer than a beat
  int clicksLost = -1;                      // where 0 or more: exactly this many beats' clicks are not heard
  std::uint64_t silencesNoticed = 0;        // what the program must count of silences the server put in
  std::uint64_t skipsNoticed = 0;           // and of frames it took ahead of time (skipped, or queued)
  // The count may stand still this much longer than a silence of the requests, while the output's
  // position, held by the server, catches up with it.
  double countMayWaitMs = 0;
};

struct Heard {
  std::vector<std::int64_t> deviceFrames;  // where each click was heard
  std::vector<SoundSlot> slots;            // and which it was
  // The beats the clock recorded: the tick, the tick it was due at, the click.
  std::vector<TickCount> beatTicks, dueTicks;
  std::vector<SoundSlot> beatSlots;
  std::uint64_t lateVoices = 0, droppedVoices = 0, serverSilences = 0, serverSkips = 0;
  std::int64_t countNsAtEnd = 0;
  int beats = 0;
  double lastBeatMs = 0;
  // Beats whose click has had the time to be heard: the output's latency after the beat.
  int beatsDue(double seconds) const { return beats - (seconds * 1000 - lastBeatMs < 150 ? 1 : 0); }
};

class Simulation {
 public:
  explicit Simulation(const Timeline& t) : t_(t) {
    EXPECT_TRUE(bank_.openAudioOutput());
    // As long as the shortest of the program's sounds, so a click spans several requests.
    const std::size_t clickFrames = 60 * kFramesPerMs;
    for (const SoundSlot slot : kSlots) {
      const std::string name = std::to_string(slot) + ".wav";
      EXPECT_TRUE(bank_.loadClick(slot, dir_.write(name, testing::constantWav(clickFrames, levelOf(slot)))));
    }
    clock_.setTempo(t.bpm);
  }

  Heard run() {
    std::int64_t previousCount = 0, previousSteady = 0, movedAtNs = 0;
    double heldUntilMs = -1;
    std::optional<SoundSlot> beatHeldUp;  // recorded, its click not yet handed on
    std::size_t nextAction = 0;
    for (double ms = 0; ms < t_.seconds * 1000; ms += t_.passMs) {
      gSteadyNs = static_cast<std::int64_t>(std::llround(ms * kMs));
      // The loop's pass, then the output's thread: after a stall of both, the beat is noticed first.
      if (inside(ms, t_.programStallMs, t_.programStallLengthMs) || ms < heldUntilMs) {
        serve(ms);
        continue;
      }
      if (beatHeldUp) scheduler_.playBeat(*std::exchange(beatHeldUp, std::nullopt));
      if (!started_ && ms >= t_.startMs) {
        started_ = true;
        clock_.start(ticks_.now());
      }
      for (; nextAction < t_.actions.size() && t_.actions[nextAction].ms <= ms; ++nextAction) act(t_.actions[nextAction]);
      const bool holdNow = t_.heldEvery > 0 && (heard_.beats + 1) % t_.heldEvery == 0;
      const TickCount count = ticks_.now();  // as a running clock reads it on every pass
      if (holdNow && t_.heldBeforeBeat && clock_.isRunning() && heldUntilMs < ms &&
          elapsedTicks(clock_.lastBeatTick(), count) == clock_.beatInterval() - 1) {
        heldUntilMs = ms + t_.heldMs;
        serve(ms);
        continue;
      }
      const bool firstOfRun = clock_.beat() == 0;
      const TickCount dueTick = clock_.lastBeatTick() + static_cast<TickCount>(clock_.beatInterval());
      const BeatPass pass = clock_.pass(settings_);
      if (pass.click) {
        ++heard_.beats;
        heard_.lastBeatMs = ms;
        heard_.beatTicks.push_back(clock_.lastBeatTick());
        heard_.dueTicks.push_back(firstOfRun ? clock_.lastBeatTick() : dueTick);
        heard_.beatSlots.push_back(*pass.click);
        if (holdNow && !t_.heldBeforeBeat) {
          beatHeldUp = *pass.click;
          heldUntilMs = ms + t_.heldMs;
        } else {
          scheduler_.playBeat(*pass.click);
        }
      }
      const std::int64_t countNs = ticks_.countNs(), elapsed = gSteadyNs - previousSteady;
      EXPECT_GE(countNs, previousCount) << "the count went back at " << ms << " ms";
      EXPECT_LE(countNs - previousCount, elapsed + elapsed / FrameTickCounter::kCatchUpDivisor + 1)
          << "the count leapt at " << ms << " ms";
      if (countNs > previousCount) movedAtNs = gSteadyNs;
      EXPECT_LE(gSteadyNs - movedAtNs, Mixer::kGapNs + std::llround(t_.countMayWaitMs * kMs))
          << "the count stood still at " << ms << " ms: no flash";
      previousCount = countNs;
      previousSteady = gSteadyNs;
      serve(ms);
    }
    heard_.lateVoices = read(bank_.mixer().counters().lateVoices);
    heard_.droppedVoices = read(bank_.mixer().counters().droppedVoices);
    heard_.serverSilences = read(bank_.mixer().counters().serverSilences);
    heard_.serverSkips = read(bank_.mixer().counters().serverSkips);
    heard_.countNsAtEnd = ticks_.countNs();
    return heard_;
  }

 private:
  // The user's action as the program carries it out: the clock or the settings change, then the
  // click handed over ahead follows.
  void act(const Action& action) {
    switch (action.what) {
      case Action::What::Stop: clock_.stop(); break;
      case Action::What::Start: clock_.start(ticks_.now()); break;
      case Action::What::Tempo: clock_.setTempo(action.value); break;
      case Action::What::Bar: settings_.current.beatsPerBar = action.value; break;
      case Action::What::Accent: settings_.current.accentFirstBeat = action.value != 0; break;
      case Action::What::Sound: settings_.current.soundChoice = action.value; break;
    }
    scheduler_.follow();
  }

  static bool inside(double ms, double from, double length) { return from >= 0 && ms >= from && ms < from + length; }

  double deviceRate() const { return kOutputRate * (1 + t_.ppm * 1e-6) / 1000.0; }  // frames per ms

  // The device plays on from the stream's start. The stream's read index moves with it and skips
  // what was not written in time, or waits at the end of what was written while the device plays
  // silence. A click is heard on the device's frame, counted from the run's start.
  void play(double ms) {
    for (; nextSilence_ < t_.unreportedSilencesMs.size() && t_.unreportedSilencesMs[nextSilence_] <= ms; ++nextSilence_) {
      silence_ += 256;
    }
    for (; nextSkip_ < t_.unreportedSkipsMs.size() && t_.unreportedSkipsMs[nextSkip_] <= ms; ++nextSkip_) {
      read_ += 256;
      silence_ -= 256;
    }
    const double due = (ms - streamStartedMs_) * deviceRate() - read_ - silence_;
    if (inside(ms, t_.movedAtMs, t_.movedPauseMs) || inside(ms, t_.suspendedMs, t_.suspendedLengthMs)) {
      silence_ += due;  // nothing of the stream is played meanwhile
      return;
    }
    const double readBefore = read_, silenceBefore = silence_;
    const double moved = t_.skipsLateFrames ? due : std::clamp(written_ - read_, 0.0, due);
    ranDry_ = ranDry_ || moved < due || read_ + moved > written_;
    read_ += moved;
    silence_ += due - moved;
    if (moved < due) lastSounding_ = false;  // what is written next is heard after silence
    for (const auto& [frame, level] : pending_) {
      if (static_cast<double>(frame) < read_ && static_cast<double>(frame) >= readBefore) {
        heard_.deviceFrames.push_back(streamStartFrame_ + frame + std::llround(silenceBefore));
        const auto slot = std::find_if(std::begin(kSlots), std::end(kSlots), [&](SoundSlot s) { return std::abs(levelOf(s) - level) < 0.05f; });
        heard_.slots.push_back(slot == std::end(kSlots) ? -1 : *slot);
      }
    }
    std::erase_if(pending_, [&](const auto& click) { return static_cast<double>(click.first) < read_; });
  }

  void serve(double ms) {
    if (t_.serverGoneMs >= 0 && ms >= t_.serverGoneMs && (t_.serverBackMs < 0 || ms < t_.serverBackMs)) return;
    if (ms < t_.streamStartMs) return;
    if (!streaming_ || (t_.serverBackMs >= 0 && ms >= t_.serverBackMs && streamStartedMs_ < t_.serverBackMs)) {
      newStream(ms);
    }
    if (ms < t_.corkedUntilMs) {
      if (written_ == 0) render(60 * kFramesPerMs);
      return;
    }
    if (!uncorked_) {
      uncorked_ = true;
      bank_.mixer().startAfresh();  // as the output does when the server starts the stream
      streamStartedMs_ = ms;
      streamStartFrame_ = std::llround(ms * deviceRate());
      nextWakeMs_ = ms;
    }
    if (t_.movedAtMs >= 0 && !moved_ && ms >= t_.movedAtMs) {
      moved_ = true;
      bank_.mixer().countMove();  // as the output does when the server says so
    }
    play(ms);
    if (inside(ms, t_.suspendedMs, t_.suspendedLengthMs)) return;  // the server holds what it has, and asks for nothing
    if (ms >= nextWakeMs_) {
      nextWakeMs_ += moved_ ? t_.movedWakeMs : 10;
      answerAtMs_ = std::min(answerAtMs_, ms + t_.clientDelayMs(ms) + t_.jitterMs(ms));
    }
    if (ms < answerAtMs_ || inside(ms, t_.clientStallMs, t_.clientStallLengthMs) ||
        inside(ms, t_.programStallMs, t_.programStallLengthMs)) {
      return;
    }
    // As the output does, the first request after a silence waits for the server's word.
    if (!wordAwaited_ && bank_.mixer().endsASilence(gSteadyNs)) {
      wordAwaited_ = true;
      answerAtMs_ = ms + static_cast<double>(Mixer::kServerWordNs) / kMs;
      return;
    }
    answerAtMs_ = 1e300;
    const double queue = (moved_ ? t_.movedQueueMs : 60.0) * kFramesPerMs + (t_.queueGrowsAtMs >= 0 && ms >= t_.queueGrowsAtMs ? 256 : 0);
    auto missing = static_cast<std::int64_t>(queue - (written_ - read_));
    if (missing < 10 * kFramesPerMs) return;
    if (read_ > written_) missing += static_cast<std::int64_t>(t_.underrunExtraMs * kFramesPerMs);
    // A stream that ran dry during the silence: the word came while the answer waited.
    if (std::exchange(wordAwaited_, false) && std::exchange(ranDry_, false)) bank_.mixer().countUnderflow();
    if (t_.catchUpPieceMs > 0 && read_ > written_) {
      const auto piece = static_cast<std::int64_t>(t_.catchUpPieceMs * kFramesPerMs);
      for (std::int64_t done = 0; done < missing; done += piece, gSteadyNs += 20'000) render(std::min(piece, missing - done));
    } else if (t_.pairs) {
      render(missing / 2);
      gSteadyNs += 100'000;  // the second half a moment later
      render(missing - missing / 2);
      gSteadyNs -= 100'000;
    } else {
      render(missing);
    }
    // The server says the stream ran dry; the word comes after the answer that ends it.
    if (std::exchange(ranDry_, false)) bank_.mixer().countUnderflow();
  }

  void newStream(double ms) {
    streaming_ = true;
    streamStartedMs_ = ms;
    streamStartFrame_ = std::llround(ms * deviceRate());
    read_ = written_ = silence_ = 0;
    pending_.clear();
    lastSounding_ = false;  // a new stream begins in silence
    nextWakeMs_ = ms;
    answerAtMs_ = ms;
    bank_.mixer().startAfresh();
  }

  // One answer of the client: the mixer renders `frames`, written at the stream's write index.
  // A click written where the read index has passed is never heard.
  void render(std::int64_t frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    bank_.mixer().render(out.data(), static_cast<std::size_t>(frames), gSteadyNs);
    const auto first = static_cast<std::int64_t>(written_);
    for (std::int64_t i = 0; i < frames; ++i) {
      const float level = out[static_cast<std::size_t>(2 * i)];
      if (level != 0.0f && !lastSounding_ && static_cast<double>(first + i) >= read_) pending_.emplace_back(first + i, level);
      lastSounding_ = level != 0.0f;
    }
    written_ += static_cast<double>(frames);
  }

  const Timeline& t_;
  const bool clockReset_ = (gSteadyNs = 0, true);  // before the counter reads the clock
  testing::TempDir dir_;
  ClickBank bank_{testing::openDetachedOutput};
  const FrameTickCounter ticks_{bank_.mixer(), fakeSteady};
  BeatClock clock_{ticks_};
  Settings settings_;
  ClickScheduler scheduler_{bank_, clock_, ticks_, settings_};
  Heard heard_;
  bool started_ = false, streaming_ = false, uncorked_ = false, moved_ = false, ranDry_ = false, wordAwaited_ = false;
  double streamStartedMs_ = 0;
  std::int64_t streamStartFrame_ = 0;
  double read_ = 0, written_ = 0, silence_ = 0;
  std::size_t nextSilence_ = 0;
  std::size_t nextSkip_ = 0;
  double nextWakeMs_ = 0, answerAtMs_ = 0;
  bool lastSounding_ = false;
  std::vector<std::pair<std::int64_t, float>> pending_;  // clicks written, not yet played: stream frame, level
};

double patterned(double ms, double most) { return std::fmod(ms * 7.3, most + 1.0) > most ? most : std::fmod(ms * 7.3, most + 1.0); }

// How many beats recorded in time to be heard have no click, by the pattern of the bar: a lost
// click shifts it.
int clicksLost(const Heard& heard, double seconds) {
  std::size_t next = 0;
  int lost = 0;
  for (std::size_t beat = 0; beat < heard.beatSlots.size() && heard.beatTicks[beat] < seconds * 1000 - 200; ++beat) {
    if (next < heard.slots.size() && heard.slots[next] == heard.beatSlots[beat]) {
      ++next;
    } else {
      ++lost;
    }
  }
  return lost;
}

// Where every beat's click was heard is where the clock put that beat: each interval is exactly
// the frames between the two beats' ticks, and each click the one the beat asked for. Where
// `lateBeatKeepsItsClick`, a beat noticed after its click handed over ahead began to sound keeps
// that click, on the tick it was due at.
void expectEveryClickOnItsBeat(const Heard& heard, double seconds, bool lateBeatKeepsItsClick) {
  // The last beat's click may still be on its way.
  const std::size_t beats = heard.deviceFrames.size();
  ASSERT_GE(static_cast<int>(beats), heard.beatsDue(seconds)) << "every beat heard";
  ASSERT_LE(beats, heard.beatTicks.size()) << "no click but a beat's";
  EXPECT_EQ(heard.slots, std::vector<SoundSlot>(heard.beatSlots.begin(), heard.beatSlots.begin() + static_cast<std::ptrdiff_t>(beats)))
      << "each beat's own click";
  TickCount previous = heard.beatTicks[0];
  for (std::size_t i = 1; i < heard.deviceFrames.size(); ++i) {
    const std::int64_t interval = heard.deviceFrames[i] - heard.deviceFrames[i - 1];
    const auto framesTo = [&](TickCount tick) { return std::int64_t{elapsedTicks(previous, tick)} * kFramesPerMs; };
    if (interval == framesTo(heard.beatTicks[i])) {
      previous = heard.beatTicks[i];
    } else if (lateBeatKeepsItsClick && interval == framesTo(heard.dueTicks[i])) {
      previous = heard.dueTicks[i];
    } else {
      ADD_FAILURE() << "click " << i << " is " << interval - framesTo(heard.beatTicks[i]) << " frames off its beat";
      previous = heard.beatTicks[i];
    }
  }
}

TEST(FrameTimingTest, EveryClickIsOnTheFrameOfItsTick) {
  using What = Action::What;
  const auto everyBeatAt = [](double fromMs, double stepMs, int count, What what, int first, int step) {
    std::vector<Action> actions;
    for (int i = 0; i < count; ++i) actions.push_back({fromMs + i * stepMs, what, first + i * step});
    return actions;
  };
  const Action kAccentOn{0, What::Accent, 1};  // the bar's pattern shows a lost click
  const auto lateBy90MsOnce = [](double ms) { return ms > 10'000 && ms < 10'090 ? 10'090 - ms : 0.0; };
  const Timeline timelines[] = {
      {.what = "steady requests with 0-4 ms of jitter", .jitterMs = [](double ms) { return patterned(ms, 4); }},
      {.what = "requests answered in pairs", .pairs = true},
      {.what = "the stream starts with the first click (corked until then)", .streamStartMs = 1003},
      {.what = "a corked stream plays again 45 ms after the first click", .corkedUntilMs = 1045},
      // The first click is due as the server drops the head of what it is first given.
      {.what = "Start with the output's first answer 80 ms late: the server ran dry and asks for it in 20 ms parts",
       .catchUpPieceMs = 20,
       .corkedUntilMs = 1000,
       .clientDelayMs = [](double ms) { return ms >= 1000 && ms < 1080 ? 1080 - ms : 0.0; }},
      // From its requests alone, a server that queues more looks like one that skipped as much.
      {.what = "the server's queue grows by 256 frames", .queueGrowsAtMs = 12000, .skipsNoticed = 1},
      {.what = "the loop kept from running for 30 ms after every 5th beat it records, at 250 BPM",
       .bpm = 250, .heldEvery = 5, .heldMs = 30},
      {.what = "the loop kept from running for 90 ms after every 5th beat it records, at 250 BPM",
       .bpm = 250, .heldEvery = 5, .heldMs = 90},
      {.what = "every 5th beat noticed 12 ms late: its click moves with it",
       .bpm = 250, .heldEvery = 5, .heldMs = 13, .heldBeforeBeat = true},
      {.what = "every 5th beat noticed 60 ms late, after its click began: the click stays where it was due",
       .bpm = 250, .heldEvery = 5, .heldMs = 61, .heldBeforeBeat = true, .lateBeatKeepsItsClick = true},
      {.what = "Stop and Start again, at moments that fall all over the beat",
       .actions = {{5'010, What::Stop}, {5'600, What::Start}, {9'495, What::Stop}, {9'700, What::Start},
                   {14'000, What::Stop}, {14'001, What::Start}, {20'499, What::Stop}, {21'000, What::Start}}},
      {.what = "the tempo changed before beats, up and down, the last 1 ms before one",
       .actions = everyBeatAt(3'050, 1'517, 12, What::Tempo, 60, 17)},
      {.what = "the bar, the accent and the sound changed between beats",
       .actions = {{3'300, What::Accent, 1}, {4'990, What::Bar, 3}, {7'499, What::Sound, 1}, {9'980, What::Accent, 0},
                   {12'250, What::Bar, 5}, {15'480, What::Sound, 0}, {17'495, What::Accent, 1}}},
      // A server without pre-buffering plays on past what it lacks and drops it when it comes:
      // the click due there is lost. The output asks for pre-buffering, which makes the next row.
      {.what = "the client late by 90 ms once: the server skips what comes late",
       .clientDelayMs = lateBy90MsOnce,
       .actions = {kAccentOn},
       .unusualIntervals = 1,
       .clicksLost = 1},
      // The position falls behind by the silence put in.
      {.what = "the client late by 90 ms once: the server inserts silence",
       .skipsLateFrames = false,
       .clientDelayMs = lateBy90MsOnce,
       .actions = {kAccentOn},
       .unusualIntervals = 1,
       .clicksLost = 0,
       .silencesNoticed = 1},
      {.what = "the server puts 256 frames of silence in three times and says nothing, at 250 BPM",
       .bpm = 250,
       .actions = {kAccentOn},
       .unreportedSilencesMs = {8'003.3, 15'101.7, 22'050.1},
       .unusualIntervals = 3,
       .clicksLost = 0,
       .silencesNoticed = 3},
      {.what = "the server skips 256 frames of the stream three times and says nothing, at 250 BPM",
       .bpm = 250,
       .unreportedSkipsMs = {8'003.3, 15'101.7, 22'050.1},
       .unusualIntervals = 3,
       .clicksLost = 0,
       .skipsNoticed = 3},
      {.what = "the output's thread stops for 300 ms", .clientStallMs = 10'123, .clientStallLengthMs = 300, .unusualIntervals = 1},
      {.what = "the whole program stops for 300 ms at 250 BPM",
       .bpm = 250,
       .programStallMs = 10'200,
       .programStallLengthMs = 300,
       .actions = {kAccentOn},
       .unusualIntervals = 1,
       .clicksLost = 0},
      // The output writes what it is asked for, as the server plays on: a click 20 ms after its beat
      // is not written yet, and after the stall it is too late to sound in time.
      {.what = "the whole program stops for 300 ms 3 ms after a beat: that beat's click is lost",
       .bpm = 250,
       .programStallMs = 10'123,
       .programStallLengthMs = 300,
       .actions = {kAccentOn},
       .unusualIntervals = 1,
       .clicksLost = 1},
      // The server inserts silence where the stream ran dry and plays the rest when it comes: the
      // rest of a click cut off there would sound as a click of its own.
      {.what = "the whole program stops for 300 ms as a click sounds: the server inserts silence",
       .bpm = 250,
       .skipsLateFrames = false,
       .programStallMs = 10'160,
       .programStallLengthMs = 300,
       .actions = {kAccentOn},
       .unusualIntervals = 1,
       .clicksLost = 0},
      // The 15 ms more are answered with silence, and the time line starts after them.
      {.what = "the whole program stops for 300 ms; the server asks for 15 ms more after it, in 20 ms parts",
       .bpm = 250,
       .underrunExtraMs = 15,
       .catchUpPieceMs = 20,
       .programStallMs = 10'200,
       .programStallLengthMs = 300,
       .actions = {kAccentOn},
       .unusualIntervals = 1,
       .clicksLost = 0},
      {.what = "the server goes away for 2 s and comes back with a new stream",
       .serverGoneMs = 10'000,
       .serverBackMs = 12'000,
       .unusualIntervals = 1},
      {.what = "the server goes away for 250 ms just after a click was taken, before it sounded",
       .serverGoneMs = 10'012,
       .serverBackMs = 10'262,
       .unusualIntervals = 1},
      {.what = "the server goes away for 250 ms while a click sounds",
       .serverGoneMs = 10'040,
       .serverBackMs = 10'290,
       .unusualIntervals = 1},
      {.what = "the stream moved to a device that holds 100 ms and wakes every 23 ms, after a 7 ms pause",
       .movedAtMs = 10'037, .movedPauseMs = 7, .movedQueueMs = 100, .movedWakeMs = 23.2,
       .unusualIntervals = 1,
       .silencesNoticed = 1},
      {.what = "the stream moved to a device that holds 25 ms and wakes every 5 ms",
       .movedAtMs = 10'037, .movedQueueMs = 25, .movedWakeMs = 5.3},
      // Held by the server, the stream plays on where it stopped: the count waits for it.
      {.what = "the device sleeps for 2.13 s as a click is about to be asked for",
       .suspendedMs = 9'930, .suspendedLengthMs = 2'130, .unusualIntervals = 1, .silencesNoticed = 1,
       .countMayWaitMs = 2'130},
      {.what = "the server stalls for 150 ms with a click in its queue, and says nothing",
       .actions = {kAccentOn}, .suspendedMs = 10'040, .suspendedLengthMs = 150, .unusualIntervals = 1,
       .clicksLost = 0, .silencesNoticed = 1, .countMayWaitMs = 150},
      {.what = "the device sleeps for 40 ms as a click is about to be asked for",
       .suspendedMs = 9'930, .suspendedLengthMs = 40, .unusualIntervals = 1, .silencesNoticed = 1},
      {.what = "a device 300 ppm fast, for an hour", .seconds = 3600, .passMs = 0.5, .ppm = 300},
      {.what = "a device 300 ppm slow, for an hour", .seconds = 3600, .passMs = 0.5, .ppm = -300},
  };
  for (const Timeline& timeline : timelines) {
    SCOPED_TRACE(timeline.what);
    const Heard heard = Simulation(timeline).run();
    ASSERT_GE(heard.deviceFrames.size(), 10u);
    EXPECT_EQ(heard.serverSilences, timeline.silencesNoticed) << "silences the server put in without saying so";
    EXPECT_EQ(heard.serverSkips, timeline.skipsNoticed) << "frames the server took ahead of time";
    if (timeline.unusualIntervals == 0) {
      expectEveryClickOnItsBeat(heard, timeline.seconds, timeline.lateBeatKeepsItsClick);
      EXPECT_EQ(heard.lateVoices + heard.droppedVoices, 0u);
      continue;
    }
    // Across the gap the row makes, an interval may be longer (never shorter); every other one
    // is exactly the beat's.
    const std::int64_t beat = 60000 / timeline.bpm * kFramesPerMs;
    std::size_t unusual = 0;
    for (std::size_t i = 1; i < heard.deviceFrames.size(); ++i) {
      const std::int64_t interval = heard.deviceFrames[i] - heard.deviceFrames[i - 1];
      if (interval == beat) continue;

      if (timeline.skipsNoticed == 0 || interval != beat - 256) {
        EXPECT_GT(interval, beat) << "interval " << i << " is short: " << interval << " frames";
      }
      ++unusual;
    }
    EXPECT_LE(unusual, timeline.unusualIntervals);
    if (timeline.clicksLost >= 0) {
      EXPECT_EQ(clicksLost(heard, timeline.seconds), timeline.clicksLost) << "beats not heard";
    }
  }
}

// With no output, or one whose requests stop for good, the count runs on with the steady clock,
// so the speaker keeps flashing.
TEST(FrameTimingTest, WithoutRequestsTheCountRunsOnTheSteadyClock) {
  const Timeline timelines[] = {
      {.what = "no output at all", .seconds = 20, .serverGoneMs = 0},
      {.what = "the server goes away for good", .seconds = 20, .serverGoneMs = 10'000},
  };
  for (const Timeline& timeline : timelines) {
    SCOPED_TRACE(timeline.what);
    const Heard heard = Simulation(timeline).run();
    EXPECT_NEAR(static_cast<double>(heard.countNsAtEnd), 20'000.0 * kMs, 100.0 * kMs);
    EXPECT_NEAR(heard.beats, 38, 1) << "a beat every 500 ms from the first second";
  }
}

}  // namespace
}  // namespace tickwell
