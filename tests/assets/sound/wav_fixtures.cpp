/*
 * Serialises WavBuilder's fields into a RIFF WAVE byte image. build encodes the fmt body, then
 * frames chunks in order: extra chunks before fmt, fmt, extra chunks before data, then data.
 * Finally it prefixes the RIFF header, whose size covers everything after it. put and putChunk do
 * all the little-endian writing and chunk framing. pcm16Wav quantises floats into sampleBytes
 * before it calls build.
 */
#include "wav_fixtures.h"

#include <cmath>

namespace tickwell::testing {

namespace {

// Writes the low `bytes` bytes of value, least significant first; for example, 0x1234 with 2 gives
// 0x34, 0x12.
void put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void putChunk(std::vector<std::uint8_t>& out, const std::string& id, const std::vector<std::uint8_t>& body,
              std::optional<std::uint32_t> declared = std::nullopt) {
  out.insert(out.end(), id.begin(), id.end());
  // A declared size lets a case state a size other than the body's while the real body is still
  // written.
  put(out, declared.value_or(static_cast<std::uint32_t>(body.size())), 4);
  out.insert(out.end(), body.begin(), body.end());
  // Chunks start on even offsets, so an odd body gets one zero pad byte, which no size field
  // counts.
  if (body.size() % 2 == 1) out.push_back(0);
}

}  // namespace

std::vector<std::uint8_t> WavBuilder::build() const {
  std::vector<std::uint8_t> fmt;
  // When extensible is set, the tag field holds 0xfffe and the real formatTag goes into the
  // subformat written below.
  put(fmt, extensible ? 0xfffe : formatTag, 2);
  put(fmt, channels, 2);
  put(fmt, sampleRate, 4);
  const std::uint16_t align = blockAlign.value_or(static_cast<std::uint16_t>(channels * bitsPerSample / 8));
  // Byte rate is rate times block align; for example, 48000 * 2 = 96000 for 16-bit mono.
  put(fmt, sampleRate * align, 4);
  put(fmt, align, 2);
  put(fmt, bitsPerSample, 2);
  if (extensible) {
    // 22 counts what follows: valid bits (2), a zero channel mask (4) and the 16-byte subformat (2
    // tag bytes plus 14 filler).
    put(fmt, 22, 2);
    put(fmt, bitsPerSample, 2);
    put(fmt, 0, 4);
    put(fmt, formatTag, 2);
    for (int i = 0; i < 14; ++i) fmt.push_back(0x11);  // the rest of the subformat GUID
  }
  std::vector<std::uint8_t> body = {'W', 'A', 'V', 'E'};
  for (const auto& [id, chunk] : chunksBeforeFmt) putChunk(body, id, chunk);
  putChunk(body, "fmt ", fmt);
  for (const auto& [id, chunk] : chunksBeforeData) putChunk(body, id, chunk);
  if (withData) putChunk(body, "data", sampleBytes, declaredDataSize);
  std::vector<std::uint8_t> file = {'R', 'I', 'F', 'F'};
  // The RIFF size counts from the WAVE tag on, so the 8-byte RIFF header itself is left out.
  put(file, static_cast<std::uint32_t>(body.size()), 4);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

std::vector<std::uint8_t> pcm16Wav(const std::vector<float>& samples, std::uint32_t rate) {
  WavBuilder wav;
  wav.sampleRate = rate;
  for (const float v : samples) {
    // Rounds v * 32768 and casts through int16, so a negative value becomes its two's-complement
    // word; for example, -0.5 gives -16384, written as 0x00, 0xC0.
    put(wav.sampleBytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32768.0f))), 2);
  }
  return wav.build();
}

std::vector<std::uint8_t> constantWav(std::size_t frames, float value) {
  return pcm16Wav(std::vector<float>(frames, value));
}

}  // namespace tickwell::testing
