/*
 * Tests readWav on files built with WavBuilder. One parameterised suite decodes each accepted
 * sample format and compares the floats produced. A second suite feeds whole files, well-formed,
 * truncated, mislabelled or with extra chunks, and checks only whether each is accepted and how
 * many samples result. Two further tests cover toMixerFormat: a 44.1 kHz tone is converted to 48
 * kHz at the same pitch, sound already at 48 kHz passes through unchanged, and an overlong sound
 * is refused.
 */
#include "assets/sound/wav_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "assets/sound/mixer_format.h"
#include "wav_fixtures.h"

namespace tickwell {
namespace {

using testing::WavBuilder;

// Emits each value as `bytes` little-endian bytes and drops the higher bytes; for example,
// {0xc000} with 2 gives 0x00, 0xc0.
std::vector<std::uint8_t> littleEndian(const std::vector<std::uint32_t>& values, int bytes) {
  std::vector<std::uint8_t> out;
  for (const std::uint32_t v : values) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  return out;
}

// memcpy copies the float's bit pattern instead of converting its value, so the word written is
// exactly what a 32-bit float file stores.
std::uint32_t floatBits(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

struct FormatCase {
  const char* name;
  WavBuilder wav;
  int channels;
  std::vector<float> samples;
};

// Leaves the builder's default 48000 Hz rate in place, which the format test expects back.
WavBuilder withSamples(std::uint16_t tag, std::uint16_t bits, std::vector<std::uint8_t> bytes, std::uint16_t channels = 1,
                       bool extensible = false) {
  WavBuilder wav;
  wav.formatTag = tag;
  wav.bitsPerSample = bits;
  wav.channels = channels;
  wav.extensible = extensible;
  wav.sampleBytes = std::move(bytes);
  return wav;
}

class WavFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WavFormatTest, DecodesEachAcceptedFormatToFloats) {
  const FormatCase& c = GetParam();
  const auto result = readWav(c.wav.build());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->sampleRate, 48000);
  EXPECT_EQ(result->channels, c.channels);
  ASSERT_EQ(result->samples.size(), c.samples.size());
  // EXPECT_FLOAT_EQ allows a few ulps, so quotients such as 32767 / 32768 need not match bit for
  // bit.
  for (std::size_t i = 0; i < c.samples.size(); ++i) EXPECT_FLOAT_EQ(result->samples[i], c.samples[i]) << i;
}

const float kNan = std::numeric_limits<float>::quiet_NaN();

// 8-bit samples are unsigned around 128, so 192 gives (192 - 128) / 128 = 0.5 and 0 gives -1.
// 24-bit 0x400000 is half of 0x800000, and 0x800000 alone reads as -1. Float cases expect 1.5 to
// clamp to 1 and NaN to become 0. Stereo keeps its four samples interleaved.
INSTANTIATE_TEST_SUITE_P(
    Formats, WavFormatTest,
    ::testing::Values(
        FormatCase{"Pcm8Unsigned", withSamples(1, 8, {128, 192, 64, 255, 0}), 1, {0, 0.5f, -0.5f, 127 / 128.0f, -1}},
        FormatCase{"Pcm16", withSamples(1, 16, littleEndian({0, 16384, 0xc000, 32767, 0x8000}, 2)), 1,
                   {0, 0.5f, -0.5f, 32767 / 32768.0f, -1}},
        FormatCase{"Pcm24", withSamples(1, 24, littleEndian({0, 0x400000, 0xc00000, 0x800000}, 3)), 1,
                   {0, 0.5f, -0.5f, -1}},
        FormatCase{"Pcm32", withSamples(1, 32, littleEndian({0, 0x40000000, 0xc0000000, 0x80000000}, 4)), 1,
                   {0, 0.5f, -0.5f, -1}},
        FormatCase{"Float32ClampedAndNanSilenced",
                   withSamples(3, 32, littleEndian({floatBits(0.25f), floatBits(-0.5f), floatBits(1.5f), floatBits(kNan)}, 4)),
                   1, {0.25f, -0.5f, 1, 0}},
        FormatCase{"Stereo16", withSamples(1, 16, littleEndian({16384, 0xc000, 0, 8192}, 2), 2), 2,
                   {0.5f, -0.5f, 0, 0.25f}},
        FormatCase{"Extensible16", withSamples(1, 16, littleEndian({16384, 0xc000}, 2), 1, true), 1, {0.5f, -0.5f}},
        FormatCase{"ExtensibleFloat", withSamples(3, 32, littleEndian({floatBits(0.75f)}, 4), 1, true), 1, {0.75f}}),
    [](const auto& info) { return info.param.name; });

// Gives `frames` mono 16-bit frames of one constant value: two bytes of 0x10 each.
WavBuilder sixteenBit(std::size_t frames = 4) {
  WavBuilder wav;
  wav.sampleBytes.assign(frames * 2, 0x10);
  return wav;
}

struct FileCase {
  const char* name;
  std::vector<std::uint8_t> file;
  std::optional<std::size_t> frames;  // nothing: refused
};

class WavFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(WavFileTest, AcceptsOrRefusesTheFileAsAWhole) {
  const FileCase& c = GetParam();
  const auto result = readWav(c.file);
  // Compares acceptance first, so a wrongly accepted or wrongly refused file fails before the
  // frame count is read.
  ASSERT_EQ(result.has_value(), c.frames.has_value());
  if (result) {
    EXPECT_EQ(result->samples.size(), *c.frames);
  }
}

std::vector<std::uint8_t> build(WavBuilder wav) { return wav.build(); }
// Overwrites four bytes at `at`. In the default layout, offset 0 is the RIFF tag, 8 the WAVE tag,
// 16 the fmt size field and 40 the size field of the chunk after fmt.
std::vector<std::uint8_t> replaced(std::vector<std::uint8_t> file, std::size_t at, const char* with) {
  std::copy(with, with + 4, file.begin() + static_cast<std::ptrdiff_t>(at));
  return file;
}
std::vector<std::uint8_t> cut(std::vector<std::uint8_t> file, std::size_t size) {
  file.resize(size);
  return file;
}

// Takes the builder by value, so each case's lambda edits its own copy.
WavBuilder tweak(WavBuilder wav, auto change) {
  change(wav);
  return wav;
}

// The default layout is a 12-byte RIFF/WAVE header, a 24-byte fmt chunk, and the next chunk header
// at 36, so data starts at 44. DataCutShort keeps 50 data bytes, which is 25 frames.
// DataDeclaredHuge keeps its 16 real bytes, which is 8 frames. The 3-byte junk chunk is padded to
// 4, and a header cut at 19 bytes or a 14-byte fmt is refused.
INSTANTIATE_TEST_SUITE_P(
    Files, WavFileTest,
    ::testing::Values(
        FileCase{"WellFormed", build(sixteenBit()), 4},
        FileCase{"Empty", {}, std::nullopt},
        FileCase{"ShorterThanAHeader", cut(build(sixteenBit()), 19), std::nullopt},
        FileCase{"NotRiff", replaced(build(sixteenBit()), 0, "RIFX"), std::nullopt},
        FileCase{"NotWave", replaced(build(sixteenBit()), 8, "AVI "), std::nullopt},
        FileCase{"FmtNotFirst", build(tweak(sixteenBit(), [](WavBuilder& w) { w.chunksBeforeFmt = {{"LIST", {1, 2, 3, 4}}}; })),
                 std::nullopt},
        FileCase{"NoData", build(tweak(sixteenBit(), [](WavBuilder& w) { w.withData = false; })), std::nullopt},
        FileCase{"ZeroLengthData", build(WavBuilder{}), std::nullopt},
        FileCase{"DataCutShort", cut(build(sixteenBit(100)), 44 + 50), 25},
        FileCase{"DataDeclaredHuge", build(tweak(sixteenBit(8), [](WavBuilder& w) { w.declaredDataSize = 0xfffffff0u; })), 8},
        FileCase{"OddChunkBeforeData",
                 build(tweak(sixteenBit(), [](WavBuilder& w) { w.chunksBeforeData = {{"junk", {1, 2, 3}}}; })), 4},
        FileCase{"ChunkBeforeDataWithAbsurdSize",
                 cut(replaced(build(tweak(sixteenBit(), [](WavBuilder& w) { w.chunksBeforeData = {{"junk", {1, 2, 3, 4}}}; })),
                              40, "\xff\xff\xff\xff"),
                     60),
                 std::nullopt},
        FileCase{"HalfAFrameOnly", build(tweak(sixteenBit(), [](WavBuilder& w) { w.sampleBytes = {1}; })), std::nullopt},
        FileCase{"Adpcm", build(tweak(sixteenBit(), [](WavBuilder& w) { w.formatTag = 2; })), std::nullopt},
        FileCase{"ThreeChannels",
                 build(tweak(sixteenBit(6), [](WavBuilder& w) { w.channels = 3; })), std::nullopt},
        FileCase{"RateTooLow", build(tweak(sixteenBit(), [](WavBuilder& w) { w.sampleRate = 4000; })), std::nullopt},
        FileCase{"RateTooHigh", build(tweak(sixteenBit(), [](WavBuilder& w) { w.sampleRate = 384000; })), std::nullopt},
        FileCase{"TwelveBits", build(tweak(sixteenBit(), [](WavBuilder& w) { w.bitsPerSample = 12; })), std::nullopt},
        FileCase{"Float64", build(tweak(sixteenBit(), [](WavBuilder& w) { w.formatTag = 3; w.bitsPerSample = 64; })),
                 std::nullopt},
        FileCase{"BlockAlignWrong", build(tweak(sixteenBit(), [](WavBuilder& w) { w.blockAlign = 7; })), std::nullopt},
        FileCase{"FmtTooShort", replaced(build(sixteenBit()), 16, "\x0e\x00\x00\x00"), std::nullopt}),
    [](const auto& info) { return info.param.name; });

// 441 Hz at 44100 Hz is exactly 100 samples per cycle, so one second holds 441 upward zero
// crossings. A kept pitch shows the same count across the roughly 48000 output frames, give or
// take 2 at the ends.
TEST(MixerFormatTest, ConvertsOtherRatesToTheOutputRateKeepingThePitch) {
  WavSamples wav{44100, 1, {}};
  for (int i = 0; i < 44100; ++i) wav.samples.push_back(0.5f * std::sin(2 * 3.14159265f * 441.0f * i / 44100.0f));
  const auto sound = toMixerFormat(wav);
  ASSERT_TRUE(sound);
  EXPECT_NEAR(static_cast<double>(sound->frameCount()), 48000, 2);
  int upwardCrossings = 0;
  for (std::size_t i = 1; i < sound->samples.size(); ++i) {
    if (sound->samples[i - 1] < 0 && sound->samples[i] >= 0) ++upwardCrossings;
  }
  EXPECT_NEAR(upwardCrossings, 441, 2);
}

TEST(MixerFormatTest, KeepsOutputRateSoundsAsTheyAreAndRefusesOverlongOnes) {
  const WavSamples same{48000, 2, {0.1f, 0.2f, 0.3f, 0.4f}};
  const auto sound = toMixerFormat(same);
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->channels, 2);
  EXPECT_EQ(sound->samples, same.samples);
  // 8000 * 11 frames at 8 kHz is 11 seconds, which is expected to be refused; the four-sample
  // sound above is accepted.
  const WavSamples tooLong{8000, 1, std::vector<float>(8000 * 11, 0.1f)};
  EXPECT_FALSE(toMixerFormat(tooLong));
}

}  // namespace
}  // namespace tickwell
