#pragma once

#include <chrono>

#include "assets/sound/audio_stream.h"

namespace tickwell {

// 5 ms buffers.
inline constexpr unsigned long kOutputBufferFrames = 240;
// What the output holds ahead of the device (PortAudio rounds it to whole buffers): enough that a
// callback 40 ms late on a busy machine does not run it dry, little enough that with the mixer's
// 20 ms the click follows the flash by 80 ms.
inline constexpr double kOutputBufferSeconds = 0.060;
// A sound server that never answers must not freeze start-up: past this, there is no output.
inline constexpr std::chrono::milliseconds kOutputOpenTimeout{3000};

// The system's default output through PortAudio, where no sound server answers (plain ALSA,
// JACK, other systems): stereo 32-bit float at the mixer's rate.
std::unique_ptr<AudioStream> openPortAudioOutput(Mixer& mixer);

}  // namespace tickwell
