/*
 * Turns decoded WAV samples into a ClickSound at kOutputRate. A sound already at that rate is
 * copied as it is; any other is resampled in one libsamplerate call. Bad, empty or overlong input
 * yields nothing.
 */
#include "assets/sound/mixer_format.h"

#include <samplerate.h>

#include <cmath>

namespace tickwell {

std::optional<ClickSound> toMixerFormat(const WavSamples& wav) {
  if (wav.channels < 1 || wav.sampleRate <= 0) return std::nullopt;
  const auto channels = static_cast<std::size_t>(wav.channels);
  const std::size_t inputFrames = wav.samples.size() / channels;
  const double ratio = static_cast<double>(kOutputRate) / wav.sampleRate;
  // For example, 100 frames at 22050 Hz have a ratio of about 2.177, so 217.7 rounds up to 218
  // frames; the cap is 480000 frames.
  const double outputFrames = std::ceil(static_cast<double>(inputFrames) * ratio);
  if (inputFrames == 0 || outputFrames > kMaxSoundSeconds * kOutputRate) return std::nullopt;

  ClickSound sound;
  sound.channels = wav.channels;
  if (wav.sampleRate == kOutputRate) {
    sound.samples = wav.samples;
    return sound;
  }
  sound.samples.resize(static_cast<std::size_t>(outputFrames) * channels);
  SRC_DATA conversion{};
  conversion.data_in = wav.samples.data();
  conversion.input_frames = static_cast<long>(inputFrames);
  conversion.data_out = sound.samples.data();
  conversion.output_frames = static_cast<long>(outputFrames);
  conversion.src_ratio = ratio;
  if (src_simple(&conversion, SRC_SINC_MEDIUM_QUALITY, wav.channels) != 0 || conversion.output_frames_gen <= 0) {
    return std::nullopt;
  }
  // The converter may produce fewer frames than were allotted, so the buffer is cut to what it
  // wrote.
  sound.samples.resize(static_cast<std::size_t>(conversion.output_frames_gen) * channels);
  return sound;
}

}  // namespace tickwell
