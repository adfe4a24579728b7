#include "assets/sound/click_bank.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "assets/sound/mixer_format.h"
#include "detached_output.h"
#include "temp_dir.h"
#include "wav_fixtures.h"

namespace tickwell {
namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::size_t kBuffer = 256;
constexpr std::int64_t kLatencyFrames = ClickBank::kLatencyNs * kOutputRate / 1'000'000'000;

// A ClickBank on an output with no device: the test plays the audio callback itself, with
// callback times it chooses, and keeps everything the mixer produced.
class ClickBankTest : public ::testing::Test {
 protected:
  ClickBankTest() { EXPECT_TRUE(bank.openAudioOutput()); }

  std::string wav(const std::string& name, const std::vector<std::uint8_t>& bytes) { return dir.write(name, bytes); }
  void load(SoundSlot slot, std::size_t frames, float value) {
    ASSERT_TRUE(bank.loadClick(slot, wav(std::to_string(slot) + ".wav", testing::constantWav(frames, value))));
  }

  // One callback, `lateNs` after its buffer's ideal time.
  void renderBuffer(std::int64_t lateNs = 0, std::size_t frames = kBuffer) {
    const std::int64_t start = bank.mixer().framesRendered();
    std::vector<float> out(frames * 2);
    bank.mixer().render(out.data(), frames, start * 1'000'000'000 / kOutputRate + lateNs);
    for (std::size_t i = 0; i < frames; ++i) {
      EXPECT_EQ(out[2 * i], out[2 * i + 1]) << "mono is centred";
      left.push_back(out[2 * i]);
    }
  }
  void renderUntil(std::int64_t frame) {
    while (bank.mixer().framesRendered() < frame) renderBuffer();
  }
  std::int64_t firstSoundingFrame() const {
    for (std::size_t i = 0; i < left.size(); ++i) {
      if (left[i] != 0.0f) return static_cast<std::int64_t>(i);
    }
    return -1;
  }
  std::size_t soundingFrames() const {
    return static_cast<std::size_t>(std::count_if(left.begin(), left.end(), [](float v) { return v != 0.0f; }));
  }

  testing::TempDir dir;
  std::int64_t now = 0;
  ClickBank bank{testing::openDetachedOutput};
  std::vector<float> left;
};

TEST_F(ClickBankTest, AVoiceStartsOnTheFrameOfItsRequestPlusTheLatency) {
  load(0, 100, 0.5f);
  renderUntil(4 * kBuffer);
  now = 10 * kMs;
  bank.playClick(0, now);
  renderUntil(20000);
  EXPECT_EQ(firstSoundingFrame(), 480 + kLatencyFrames);
  EXPECT_EQ(left[static_cast<std::size_t>(480 + kLatencyFrames)], 0.5f);
  EXPECT_EQ(read(bank.mixer().counters().lateVoices), 0u);
  EXPECT_EQ(soundingFrames(), 100u) << "once, to its end";
}

// The next beat's click handed over ahead, then the beat's own click: what sounds, and where.
TEST_F(ClickBankTest, AClickHandedOverAheadStandsUnlessTheBeatComesOtherwise) {
  struct Case {
    const char* what;
    SoundSlot beatSlot;
    std::int64_t beatMs;      // the beat's time; 0: no beat, the click is taken back at `beatAtFrame`
    std::int64_t beatAtFrame;  // when the loop notices the beat, in frames rendered
    std::int64_t heardFrame;   // -1: silent
    float heard;
  };
  const std::int64_t handedFrame = 480 + kLatencyFrames;  // handed over for 10 ms
  const Case cases[] = {
      {"the beat comes as foretold", 0, 10, 256, handedFrame, 0.5f},
      {"the beat comes as foretold, after its click began", 0, 10, 2048, handedFrame, 0.5f},
      {"noticed 3 ms late: the click moves to the beat", 0, 13, 256, handedFrame + 3 * 48, 0.5f},
      {"the sound changed before the beat", 10, 10, 256, handedFrame, 0.25f},
      {"the sound changed after its click began: it stands", 10, 10, 2048, handedFrame, 0.5f},
      {"Stop before the beat", 0, 0, 256, -1, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClickBank fresh{testing::openDetachedOutput};
    ASSERT_TRUE(fresh.openAudioOutput());
    ASSERT_TRUE(fresh.loadClick(0, wav("a.wav", testing::constantWav(100, 0.5f))));
    ASSERT_TRUE(fresh.loadClick(10, wav("b.wav", testing::constantWav(100, 0.25f))));
    std::vector<float> out(2 * 4096, 0.0f), heard;
    const auto renderTo = [&](std::int64_t frame) {
      while (fresh.mixer().framesRendered() < frame) {
        fresh.mixer().render(out.data(), kBuffer, fresh.mixer().framesRendered() * 1'000'000'000 / kOutputRate);
        for (std::size_t i = 0; i < kBuffer; ++i) heard.push_back(out[2 * i]);
      }
    };
    fresh.handOverClick(0, 10 * kMs);
    fresh.handOverClick(0, 10 * kMs);  // again, as it stands: nothing changes
    renderTo(c.beatAtFrame);
    if (c.beatMs > 0) {
      fresh.playClick(c.beatSlot, c.beatMs * kMs);
    } else {
      fresh.takeBackClick();
    }
    renderTo(8192);
    const auto first = std::find_if(heard.begin(), heard.end(), [](float v) { return v != 0.0f; });
    EXPECT_EQ(first == heard.end() ? -1 : first - heard.begin(), c.heardFrame);
    if (first != heard.end()) {
      EXPECT_EQ(*first, c.heard);
    }
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](float v) { return v != 0.0f; }), c.heardFrame < 0 ? 0 : 100)
        << "one click at most";
  }
}

TEST_F(ClickBankTest, LateCallbacksMoveTheLatencyButNotTheClicks) {
  load(0, 50, 0.5f);
  renderBuffer();
  std::vector<std::int64_t> starts;
  for (int click = 0; click < 8; ++click) {
    now = (100 + 500 * click) * kMs;
    bank.playClick(0, now);
    const std::size_t before = left.size();
    // Callbacks up to 4 ms late, in a pattern that does not line up with the clicks.
    for (int i = 0; bank.mixer().framesRendered() < (now + 300 * kMs) * kOutputRate / 1'000'000'000; ++i) {
      renderBuffer((i * 7 + click * 3) % 5 * kMs);
    }
    for (std::size_t i = before; i < left.size(); ++i) {
      if (left[i] != 0.0f) {
        starts.push_back(static_cast<std::int64_t>(i));
        break;
      }
    }
  }
  ASSERT_EQ(starts.size(), 8u);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    EXPECT_EQ(starts[i], (100 + 500 * static_cast<std::int64_t>(i)) * 48 + kLatencyFrames) << "click " << i;
  }
}

TEST_F(ClickBankTest, OverlappingVoicesSumAndEachPlaysToItsEnd) {
  load(11, 1000, 0.25f);
  renderBuffer();
  now = 0;
  bank.playClick(11, now);
  now = 1 * kMs;
  bank.playClick(11, now);
  renderUntil(5000);
  const auto first = static_cast<std::size_t>(kLatencyFrames);
  EXPECT_EQ(left[first], 0.25f);
  EXPECT_EQ(left[first + 48], 0.5f);
  EXPECT_EQ(left[first + 999], 0.5f);
  EXPECT_EQ(left[first + 1000], 0.25f);
  EXPECT_EQ(soundingFrames(), 1048u);
}

// A voice that reaches the callback just after its frame starts at once; one that waited out a
// silence of the output would sound out of time, and is dropped.
TEST_F(ClickBankTest, ALateVoiceStartsAtOnceAndAStaleOneIsDropped) {
  struct Case {
    const char* what;
    std::int64_t lateMs;
    bool sounds;
  };
  for (const Case c : {Case{"just late", 10, true}, Case{"stale", 60, false}}) {
    SCOPED_TRACE(c.what);
    ClickBank fresh{testing::openDetachedOutput};
    ASSERT_TRUE(fresh.openAudioOutput());
    ASSERT_TRUE(fresh.loadClick(0, wav("late.wav", testing::constantWav(10, 0.5f))));
    std::vector<float> out(kBuffer * 2);
    while (fresh.mixer().framesRendered() < 990 * 48) {  // output up to 990 ms, each buffer in time
      fresh.mixer().render(out.data(), kBuffer, fresh.mixer().framesRendered() * 1'000'000'000 / kOutputRate);
    }
    fresh.playClick(0, 990 * kMs - ClickBank::kLatencyNs - c.lateMs * kMs);  // its frame, `lateMs` before that
    fresh.mixer().render(out.data(), kBuffer, 1000 * kMs);
    EXPECT_EQ(out[0], c.sounds ? 0.5f : 0.0f);
    const TimingCounters& counted = fresh.mixer().counters();
    EXPECT_EQ(read(c.sounds ? counted.lateVoices : counted.droppedVoices), 1u);
    EXPECT_EQ(fresh.voiceCount(0), 1u);
    fresh.playClick(0, 0);
    EXPECT_EQ(fresh.voiceCount(0), 1u) << "either way the voice is finished and reclaimed";
  }
}

// A server that holds the stream for 150 ms while a click sounds plays the click on where it
// stopped: the rest is the same click, however long it sounds, and none of it is dropped.
TEST_F(ClickBankTest, AClickTheServerHoldsWhileItSoundsPlaysToItsEnd) {
  constexpr std::size_t kClickFrames = 60 * 48;
  load(0, kClickFrames, 0.5f);
  renderUntil(48'000);
  bank.playClick(0, 1000 * kMs - ClickBank::kLatencyNs);  // on frame 48'000
  renderUntil(48'000 + 52 * 48);                           // 52 ms of it played
  renderBuffer(150 * kMs);                                 // the first request after the hold
  for (int i = 0; i < 4; ++i) renderBuffer(155 * kMs);     // the requests after its catch-up
  EXPECT_EQ(soundingFrames(), kClickFrames);
  EXPECT_EQ(read(bank.mixer().counters().droppedVoices), 0u);
}

// The program froze with the next beat's click handed over, and the server ran dry. The beat,
// noticed late, has its own click; the stream starts afresh from where the steady clock stands,
// not from the frame of the click taken back, which would put every click after it late.
TEST_F(ClickBankTest, AStreamThatRanDryStartsAfreshFromTheSteadyClockNotFromAClickTakenBack) {
  load(0, 100, 0.5f);
  renderUntil(48'000);
  bank.handOverClick(0, 1240 * kMs);  // the next beat's, on frame 1260 ms
  renderBuffer();
  const auto leadInTime = static_cast<double>(bank.mixer().positionLeadNs());
  bank.mixer().countUnderflow();      // frozen until 1300 ms
  bank.playClick(0, 1290 * kMs);      // the beat noticed late: its click on frame 1310 ms
  const std::int64_t requestNs = nsOfFrames(static_cast<std::int64_t>(kBuffer), kOutputRate);
  std::vector<float> out(kBuffer * 2);
  for (std::int64_t nowNs = 1300 * kMs; nowNs < 1400 * kMs; nowNs += requestNs) {
    bank.mixer().render(out.data(), kBuffer, nowNs);
    for (std::size_t i = 0; i < kBuffer; ++i) left.push_back(out[2 * i]);
  }
  EXPECT_NEAR(static_cast<double>(bank.mixer().positionLeadNs()), leadInTime, static_cast<double>(kMs));
  EXPECT_EQ(soundingFrames(), 100u) << "one click";
}

// An output that asks for frames less often than a silence lasts: each of its requests comes after
// a gap, and its clicks must still be heard.
TEST_F(ClickBankTest, AnOutputThatAsksEvery150MsStillPlaysItsClicks) {
  load(0, 100, 0.5f);
  constexpr std::size_t kFrames = 150 * 48;
  std::vector<float> out(kFrames * 2);
  std::size_t sounding = 0;
  for (int request = 1; request <= 8; ++request) {
    const std::int64_t nowNs = request * 150 * kMs;
    bank.playClick(0, nowNs - 10 * kMs);
    bank.mixer().render(out.data(), kFrames, nowNs);
    sounding += static_cast<std::size_t>(std::count_if(out.begin(), out.end(), [](float v) { return v != 0.0f; }));
  }
  EXPECT_GT(sounding, 0u);
}

TEST_F(ClickBankTest, FinishedVoicesAreReclaimedAtTheSlotsNextClick) {
  load(12, 100, 0.5f);
  renderBuffer();
  bank.playClick(12, now);
  renderUntil(10000);
  EXPECT_EQ(bank.voiceCount(12), 1u) << "finished, but kept until the next click";
  bank.playClick(12, now);
  EXPECT_EQ(bank.voiceCount(12), 1u);
}

TEST_F(ClickBankTest, AnHourAt250BpmKeepsOnlyTheVoicesStillSoundingOrJustFinished) {
  load(1, 400 * 48, 0.1f);  // 400 ms: each click still rings when the next starts
  renderBuffer();
  const std::int64_t beatNs = 240 * kMs;
  std::size_t most = 0;
  for (int beat = 0; beat < 3600 * 250 / 60; ++beat) {
    now = beat * beatNs;
    bank.playClick(1, now);
    most = std::max(most, bank.voiceCount(1));
    const std::int64_t until = (now + beatNs) * kOutputRate / 1'000'000'000;
    while (bank.mixer().framesRendered() < until) {
      std::vector<float> out(4096 * 2);
      bank.mixer().render(out.data(), 4096, bank.mixer().framesRendered() * 1'000'000'000 / kOutputRate);
    }
  }
  EXPECT_LE(most, 3u);
}

TEST_F(ClickBankTest, ReloadingASlotSilencesItsVoicesAndAFailedLoadKeepsTheOldSound) {
  load(0, 5000, 0.5f);
  renderBuffer();
  bank.playClick(0, now);
  renderUntil(kLatencyFrames + 100);
  EXPECT_FALSE(bank.loadClick(0, (dir.path() / "missing.wav").string()));
  EXPECT_TRUE(bank.hasSound(0));
  EXPECT_EQ(bank.voiceCount(0), 1u) << "a failed load changes nothing";

  load(0, 100, 0.25f);
  EXPECT_EQ(bank.voiceCount(0), 0u);
  const std::size_t before = left.size();
  renderBuffer();
  EXPECT_TRUE(std::all_of(left.begin() + static_cast<std::ptrdiff_t>(before), left.end(), [](float v) { return v == 0; }))
      << "the old sound stops at once";
  now = 1000 * kMs;
  bank.playClick(0, now);
  renderUntil(80000);
  EXPECT_EQ(left.back(), 0.0f);
  EXPECT_EQ(*std::max_element(left.begin() + static_cast<std::ptrdiff_t>(before), left.end()), 0.25f);
}

TEST_F(ClickBankTest, EmptySlotsAndSlotsOutOfRangeAreSilent) {
  const std::string click = wav("x.wav", testing::constantWav(10, 0.5f));
  for (const SoundSlot outside : {-1, kSoundSlotCount, 100}) EXPECT_FALSE(bank.loadClick(outside, click));
  for (const SoundSlot slot : {0, 5, -1, 13, 100}) {
    bank.playClick(slot, now);
    EXPECT_EQ(bank.voiceCount(slot), 0u);
  }
  renderUntil(10000);
  EXPECT_EQ(soundingFrames(), 0u);
}

TEST_F(ClickBankTest, BrokenFilesLeaveTheSlotEmpty) {
  std::filesystem::create_directory(dir.path() / "folder.wav");
  for (const std::string& path :
       {(dir.path() / "missing.wav").string(), (dir.path() / "folder.wav").string(), dir.write("text.wav", "RIFF....WAVEfmt ")}) {
    EXPECT_FALSE(bank.loadClick(2, path)) << path;
  }
  EXPECT_FALSE(bank.hasSound(2));
}

TEST_F(ClickBankTest, ReleaseSilencesEverythingAndClosesTheOutput) {
  load(0, 100000, 0.5f);
  load(10, 100000, 0.5f);
  renderBuffer();
  bank.playClick(0, now);
  bank.playClick(10, now);
  bank.releaseAllClicks();
  EXPECT_FALSE(bank.isOpen());
  EXPECT_FALSE(bank.hasSound(0));
  EXPECT_FALSE(bank.hasSound(10));
  EXPECT_EQ(bank.voiceCount(0), 0u);
  EXPECT_FALSE(bank.loadClick(0, wav("again.wav", testing::constantWav(10, 0.5f))));
}

TEST(ClickBankWithoutOutputTest, LoadsNothingAndPlaysSilently) {
  testing::TempDir dir;
  ClickBank bank([](Mixer&) { return std::unique_ptr<AudioStream>(); });
  EXPECT_FALSE(bank.openAudioOutput());
  EXPECT_FALSE(bank.loadClick(0, dir.write("a.wav", testing::constantWav(10, 0.5f))));
  bank.playClick(0, 0);
  EXPECT_EQ(bank.voiceCount(0), 0u);
}

}  // namespace
}  // namespace tickwell
