#pragma once

#include <memory>

#include "assets/sound/audio_stream.h"

namespace tickwell {

// The desktop's sound server where one answers, else the system's default device through
// PortAudio; nothing when neither is there.
std::unique_ptr<AudioStream> openSystemOutput(Mixer& mixer);

}  // namespace tickwell
