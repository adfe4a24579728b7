#pragma once

#include <chrono>
#include <memory>

#include "assets/sound/audio_stream.h"

namespace tickwell {

// What the sound server holds of our stream, from the frame rendered to the frame heard: enough
// that a request coming 40 ms late on a loaded machine does not run it dry, little enough that
// with the mixer's 20 ms the click follows the flash by 80 ms.
inline constexpr std::chrono::milliseconds kPulseTargetLatency{60};
// The server asks for frames once this much has been played.
inline constexpr std::chrono::milliseconds kPulseRequestSize{10};
// A server that answers takes a few milliseconds; one that has not answered by then is hung or
// busy, and the output waits for it on its own thread rather than holding up the window.
inline constexpr std::chrono::milliseconds kPulseAnswerWait{50};
// After the server went away, how often to look for it again.
inline constexpr std::chrono::milliseconds kPulseReconnectInterval{250};
// With no click for this long, the stream is corked so that the sound card may sleep.
inline constexpr std::chrono::seconds kPulseIdleBeforeCork{3};

// Stereo float frames to a sound server that speaks the PulseAudio protocol (PulseAudio, or
// PipeWire through pipewire-pulse), named "Tickwell" with the application's icon and id. Nothing
// when no server is there to answer; a server that goes away later is connected to again as soon
// as it is back.
std::unique_ptr<AudioStream> openPulseOutput(Mixer& mixer);

}  // namespace tickwell
