#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "assets/sound/mixer.h"
#include "assets/sound/output_clock.h"

namespace tickwell {
namespace {

constexpr int kRate = 48000;
constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kSecond = 1000 * kMs;
constexpr std::int64_t kLatencyNs = 20 * kMs;
constexpr std::int64_t kBufferFrames = 256;

std::int64_t nsOfFrames(std::int64_t frames) { return frames * kSecond / kRate; }
std::int64_t framesOfNs(std::int64_t ns) { return ns * kRate / kSecond; }

// Callbacks come up to 4 ms late in a pattern that does not line up with the clicks, and every
// fifth on time.
std::int64_t jitter(std::int64_t index) { return index * 7 % 5 * kMs; }

struct Callback {
  std::int64_t nowNs;
  bool underflowed = false;
};

// One way an output can call back. `frameAt` is the truth the mixer must find: the frame that an
// on-time callback renders at a steady time. Every click asked for at or after `recoveredNs` must
// start exactly on the frame of its time plus the latency (within `toleranceFrames`).
struct Timeline {
  const char* name;
  std::int64_t lengthNs;
  std::int64_t recoveredNs;
  std::function<Callback(std::int64_t index)> callback;
  std::function<std::int64_t(std::int64_t ns)> frameAt;
  bool jumps = false;  // whether the output's position jumps, so the mapping must start afresh
  std::int64_t toleranceFrames = 0;
};

std::int64_t frameOf(std::int64_t index) { return index * kBufferFrames; }
std::int64_t onTime(std::int64_t index) { return nsOfFrames(frameOf(index)); }

Timeline steady() {
  return {"steady callbacks", 5 * kSecond, 0, [](std::int64_t i) { return Callback{onTime(i) + jitter(i)}; },
          framesOfNs};
}

// The stream's first callbacks come at once, filling far more than the output then keeps; the
// next come once it has drained. The mapping is right once a whole quarter second of steady
// callbacks has passed.
Timeline burstAtStart() {
  constexpr std::int64_t kBurst = 40, kKept = 25 * kMs;
  return {"a burst at stream start", 5 * kSecond, 500 * kMs,
          [](std::int64_t i) { return Callback{i < kBurst ? 0 : onTime(i) - kKept + jitter(i)}; },
          [](std::int64_t ns) { return framesOfNs(ns + kKept); }, true};
}

// One callback 20 ms late, the output still holding enough: the catch-up callbacks follow at once.
Timeline lateCallback() {
  constexpr std::int64_t kLate = 300;
  return {"a callback 20 ms late, then a catch-up burst", 5 * kSecond, 0,
          [](std::int64_t i) {
            const std::int64_t lateAt = onTime(kLate) + 20 * kMs;
            return Callback{i < kLate ? onTime(i) + jitter(i) : std::max(onTime(i), lateAt)};
          },
          framesOfNs};
}

// One callback comes 3 ms earlier than the device needs it (the sound server asked early): the
// mapping must not follow it, or every click would be late until it left the window.
Timeline earlyCallback() {
  constexpr std::int64_t kEarly = 300;
  return {"a callback 3 ms early", 5 * kSecond, 0,
          [](std::int64_t i) { return Callback{i == kEarly ? onTime(i) - 3 * kMs : onTime(i) + jitter(i)}; },
          framesOfNs};
}

// The output's position steps back by `stepNs` at callback `at` (it ran dry and played
// silence), reported by the output's underflow flag or not. A small step is known only by the
// flag; a larger one also by the silence of the callbacks.
Timeline positionStep(const char* name, std::int64_t stepNs, bool flagged) {
  constexpr std::int64_t kAt = 400;
  return {name, 5 * kSecond, onTime(kAt) + stepNs,
          [=](std::int64_t i) {
            return i < kAt ? Callback{onTime(i) + jitter(i)} : Callback{onTime(i) + stepNs + jitter(i), flagged && i == kAt};
          },
          [=](std::int64_t ns) { return ns < onTime(kAt) + stepNs ? framesOfNs(ns) : framesOfNs(ns - stepNs); }, true};
}

// The sound server wakes every two buffers and asks for both at once, so the first of each pair
// comes a buffer late. The program stalls for 300 ms, and the restart falls on the last callback
// of a quarter second, a late one: that quarter second holds nothing truer, and the next one
// begins with a late callback too. The mapping must be right from the next pair on (the restart's
// own callback cannot tell that it came late).
Timeline pairedStall() {
  constexpr std::int64_t kAt = 468;  // frames 119,808 to 120,063: across the end of the tenth quarter second
  constexpr std::int64_t kStall = 300 * kMs;
  const auto inPairs = [](std::int64_t i) { return onTime(i | 1); };
  return {"callbacks in pairs, a stall ending on a quarter second's last callback", 6 * kSecond, onTime(kAt + 2) + kStall,
          [=](std::int64_t i) { return i < kAt ? Callback{inPairs(i)} : Callback{inPairs(i) + kStall, i == kAt}; },
          [=](std::int64_t ns) { return ns < onTime(kAt) + kStall ? framesOfNs(ns) : framesOfNs(ns - kStall); }, true};
}

// The device's clock runs `ppm` off the steady clock for an hour: without following it the clicks
// would be a second off by the end. The least offset over the window trails a rising offset by
// the drift over that window (0.6 ms), a constant lag that leaves the spacing alone.
Timeline drift(const char* name, double ppm) {
  const double scale = 1.0 + ppm * 1e-6;
  return {name, 3600 * kSecond, 0,
          [=](std::int64_t i) { return Callback{static_cast<std::int64_t>(static_cast<double>(onTime(i)) * scale) + jitter(i)}; },
          [=](std::int64_t ns) { return framesOfNs(static_cast<std::int64_t>(static_cast<double>(ns) / scale)); }, false,
          framesOfNs(kMs)};
}

void PrintTo(const Timeline& t, std::ostream* out) { *out << t.name; }

class OutputTimingTest : public ::testing::TestWithParam<Timeline> {};

TEST_P(OutputTimingTest, EveryClickAfterRecoveryStartsOnTheFrameOfItsTime) {
  const Timeline& timeline = GetParam();
  Mixer mixer(kRate, kLatencyNs);
  const auto sound = std::make_shared<const ClickSound>(ClickSound{1, std::vector<float>(10, 0.5f)});
  constexpr std::int64_t kClickEveryNs = 241 * kMs + 1;  // odd, so clicks fall anywhere in a buffer
  std::vector<std::unique_ptr<Voice>> clicks;
  std::vector<float> out(kBufferFrames * 2);

  for (std::int64_t i = 0; onTime(i) < timeline.lengthNs; ++i) {
    const Callback callback = timeline.callback(i);
    // The loop asks for each click at its own time; the callback that comes next takes it.
    for (std::int64_t at = static_cast<std::int64_t>(clicks.size()) * kClickEveryNs; at <= callback.nowNs;
         at = static_cast<std::int64_t>(clicks.size()) * kClickEveryNs) {
      clicks.push_back(std::make_unique<Voice>(sound, at));
      ASSERT_TRUE(mixer.submit(clicks.back().get()));
    }
    mixer.render(out.data(), kBufferFrames, callback.nowNs, callback.underflowed);
  }

  int checked = 0;
  for (const auto& click : clicks) {
    if (click->requestNs < timeline.recoveredNs || !click->started) continue;
    EXPECT_NEAR(click->startFrame, timeline.frameAt(click->requestNs + kLatencyNs), timeline.toleranceFrames)
        << "the click asked for at " << click->requestNs / 1e6 << " ms";
    ++checked;
  }
  EXPECT_GT(checked, 10);
  EXPECT_EQ(mixer.discontinuities() > 0, timeline.jumps) << mixer.discontinuities() << " jumps recovered from";
  if (!timeline.jumps) {
    EXPECT_EQ(mixer.lateVoices(), 0u);
  }
}

// Every callback, not only those that start a click: a mapping wrong for a single callback
// displaces any click that falls into it.
TEST_P(OutputTimingTest, TheMappingIsRightAtEveryCallbackAfterRecovery) {
  const Timeline& timeline = GetParam();
  OutputClock clock(kRate);
  int checked = 0;
  for (std::int64_t i = 0; onTime(i) < timeline.lengthNs; ++i) {
    const Callback callback = timeline.callback(i);
    clock.update(callback.nowNs, frameOf(i), callback.underflowed);
    if (callback.nowNs < timeline.recoveredNs) continue;
    const std::int64_t due = callback.nowNs + kLatencyNs;
    ASSERT_NEAR(clock.frameAt(due), timeline.frameAt(due), timeline.toleranceFrames)
        << "the callback at " << callback.nowNs / 1e6 << " ms";
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

INSTANTIATE_TEST_SUITE_P(Timelines, OutputTimingTest,
                         ::testing::Values(steady(), burstAtStart(), lateCallback(), earlyCallback(),
                                           positionStep("a short underrun flagged by the output", 10 * kMs, true),
                                           positionStep("an underrun the output does not flag", 35 * kMs, false),
                                           positionStep("the same flagged", 35 * kMs, true),
                                           positionStep("a 300 ms stall of the whole program", 300 * kMs, false),
                                           pairedStall(),
                                           drift("the device 300 ppm slow for an hour", 300),
                                           drift("the device 300 ppm fast for an hour", -300)));

// The callbacks' offset settles 4 ms later and stays there, in steady running or in the first
// quarter second after the output ran dry and restarted. The mapping glides there: between any two
// callbacks it moves by no more than 0.2 % of the time between them (half a frame, and one more
// for rounding both sides to frames), and it has arrived three seconds later.
TEST(OutputTimingTest, TheMappingGlidesToAnOffsetThatSettlesElsewhere) {
  constexpr std::int64_t kSettleNs = 4 * kMs;
  constexpr std::int64_t kAt = 600;  // about 3.2 s in
  for (const bool afterRestart : {false, true}) {
    SCOPED_TRACE(afterRestart ? "after a restart" : "in steady running");
    OutputClock clock(kRate);
    const std::int64_t settlesAt = afterRestart ? kAt + 20 : kAt;
    std::int64_t previousError = 0;
    for (std::int64_t i = 0; onTime(i) < 8 * kSecond; ++i) {
      const std::int64_t nowNs = onTime(i) + jitter(i) + (i >= settlesAt ? kSettleNs : 0);
      clock.update(nowNs, frameOf(i), afterRestart && i == kAt);
      const std::int64_t error = clock.frameAt(nowNs) - framesOfNs(nowNs);
      if (i > kAt) {
        ASSERT_LE(std::abs(error - previousError), 2) << "a step at " << nowNs / 1e6 << " ms";
      }
      previousError = error;
    }
    EXPECT_EQ(previousError, -framesOfNs(kSettleNs));
  }
}

TEST(OutputTimingTest, AnUnderflowIsCounted) {
  Mixer mixer(kRate, kLatencyNs);
  std::vector<float> out(kBufferFrames * 2);
  for (std::int64_t i = 0; i < 10; ++i) mixer.render(out.data(), kBufferFrames, onTime(i), i == 5);
  EXPECT_EQ(mixer.underflows(), 1u);
  EXPECT_EQ(mixer.discontinuities(), 1u);
}

}  // namespace
}  // namespace tickwell
