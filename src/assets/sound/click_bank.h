#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/sound/audio_stream.h"
#include "assets/sound/click_sound.h"
#include "assets/sound/mixer.h"
#include "assets/sound/voice.h"
#include "core/catalogue.h"

namespace tickwell {

// Owns the audio output, the loaded click sounds and their voices. Every click is a new voice,
// so a ringing click is never cut off by the next. Failures leave a slot empty, and an empty
// slot is silent; nothing is reported.
class ClickBank {
 public:
  // A click starts this long after the time it belongs to: more than the tick counter may trail
  // the output's position while it follows a burst, so that none is late. With the output's own
  // latency it is the lag from the flash to the audible click.
  static constexpr std::int64_t kLatencyNs = 20'000'000;
  static constexpr std::size_t kMaxFileBytes = 16 << 20;

  ClickBank();  // the system's output
  explicit ClickBank(OutputOpener openOutput);
  ~ClickBank() { releaseAllClicks(); }
  ClickBank(const ClickBank&) = delete;
  ClickBank& operator=(const ClickBank&) = delete;

  bool openAudioOutput();
  bool loadClick(SoundSlot slot, const std::string& path);
  // The beat's click, on the frame of `atNs` (on the output's time line) plus the latency. The
  // click handed over ahead stands if it is this very click, or if it has begun to sound already
  // (a change made within the output's lag of the beat); otherwise it is taken back and a new
  // voice starts.
  void playClick(SoundSlot slot, std::int64_t atNs);
  // Hands the next beat's click to the output before its beat, so that however long the loop is
  // kept from running at the beat's moment, the click is there in time. It replaces the one handed
  // over before, unless that has begun to sound.
  void handOverClick(SoundSlot slot, std::int64_t atNs);
  // Takes back the click handed over ahead, unless it has begun to sound.
  void takeBackClick();
  void releaseAllClicks();

  bool isOpen() const { return stream_ != nullptr; }
  // From a click's time to its sound: the mixer's latency and the output's own.
  double latencySeconds() const { return kLatencyNs / 1e9 + (stream_ ? stream_->latencySeconds() : 0.0); }
  bool hasSound(SoundSlot slot) const;
  // The slot's sound, or nothing while it is empty.
  std::shared_ptr<const ClickSound> soundOf(SoundSlot slot) const;
  // Voices of the slot not yet reclaimed: those still sounding and those finished since its last click.
  std::size_t voiceCount(SoundSlot slot) const;
  Mixer& mixer() { return mixer_; }
  const Mixer& mixer() const { return mixer_; }

 private:
  struct Slot {
    std::shared_ptr<const ClickSound> sound;
    std::vector<std::unique_ptr<Voice>> voices;
  };

  Slot* slotAt(SoundSlot slot);
  const Slot* slotAt(SoundSlot slot) const;
  void reclaimRetired();
  // Starts a new voice, the beat's or one `ahead` of its beat; nothing when the slot is empty or
  // the output cannot take it.
  Voice* startVoice(SoundSlot slot, std::int64_t atNs, bool ahead);

  OutputOpener openOutput_;
  Mixer mixer_;
  std::unique_ptr<AudioStream> stream_;
  std::array<Slot, kSoundSlotCount> slots_;
  // Voices silenced by a reload, kept until the callback lets go of them.
  std::vector<std::unique_ptr<Voice>> retired_;
  // The next beat's click, handed over ahead; one of its slot's voices.
  Voice* ahead_ = nullptr;
  SoundSlot aheadSlot_ = 0;
};

}  // namespace tickwell
