/*
 * Tries the desktop's sound server first and falls back to PortAudio only when no server answers.
 */
#include "assets/sound/system_output.h"

#include "assets/sound/portaudio_output.h"
#include "assets/sound/pulse_output.h"

namespace tickwell {

std::unique_ptr<AudioStream> openSystemOutput(Mixer& mixer) {
  if (auto server = openPulseOutput(mixer)) return server;
  return openPortAudioOutput(mixer);
}

}  // namespace tickwell
