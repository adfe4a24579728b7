#pragma once

#include <functional>
#include <memory>

#include "assets/sound/mixer.h"

namespace tickwell {

// An open output that pulls its frames from a Mixer on its own thread.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  // After this returns the mixer is not called again.
  virtual void stop() = 0;
  // How long a rendered frame waits before it is heard, as the output reports it.
  virtual double latencySeconds() const = 0;
  // A voice was just handed to the mixer: an output that paused while idle plays again.
  virtual void wake() {}
};

// Opens an output for `mixer`; nothing when there is none.
using OutputOpener = std::function<std::unique_ptr<AudioStream>(Mixer& mixer)>;

}  // namespace tickwell
