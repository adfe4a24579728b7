#pragma once

#include <chrono>

#include "assets/sound/audio_stream.h"

namespace tickwell {

// 5 ms. A sound server takes frames in steps of its own (PulseAudio 480 at 48 kHz, every 10 ms);
// a buffer that divides the step keeps every callback at the same distance from the device, so
// the clock mapping is right from the first callbacks. With 256 their offsets formed a 10 ms sawtooth.
inline constexpr unsigned long kOutputBufferFrames = 240;
// What the output holds ahead of the device (PortAudio rounds it to whole buffers): enough that a
// callback 15-20 ms late does not run it dry, little enough that with the mixer's 20 ms the click
// follows the flash by 40 ms.
inline constexpr double kOutputBufferSeconds = 0.020;
// A sound server that never answers must not freeze start-up: past this, there is no output.
inline constexpr std::chrono::milliseconds kOutputOpenTimeout{3000};

// The system's default output through PortAudio: stereo 32-bit float at the mixer's rate.
std::unique_ptr<AudioStream> openPortAudioOutput(Mixer& mixer);

}  // namespace tickwell
