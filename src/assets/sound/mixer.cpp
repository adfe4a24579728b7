#include "assets/sound/mixer.h"

#include <algorithm>

namespace tickwell {

void Mixer::takeNewVoices() {
  Voice* voice = nullptr;
  while (playingCount_ < kMaxPlaying && incoming_.pop(voice)) {
    if (voice->stopRequested.load(std::memory_order_acquire)) {
      voice->finished.store(true, std::memory_order_release);
      continue;
    }
    // Reaching the callback after its frame has passed means the latency was too short for it.
    if (clock_.frameAt(voice->requestNs + latencyNs_) < framesRendered_) {
      lateVoices_.fetch_add(1, std::memory_order_relaxed);
    }
    playing_[playingCount_++] = voice;
  }
}

// Until a voice starts, each callback places it anew with the latest mapping, so a jump of the
// output's position between its request and its frame does not misplace it. True once it starts
// in this buffer; a voice whose frame has already passed starts at once.
bool Mixer::placeVoice(Voice& voice, std::size_t frames) {
  if (voice.started) return true;
  const std::int64_t due = clock_.frameAt(voice.requestNs + latencyNs_);
  if (due >= framesRendered_ + static_cast<std::int64_t>(frames)) return false;
  voice.startFrame = std::max(due, framesRendered_);
  voice.started = true;
  return true;
}

// Adds the part of `voice` that falls in this buffer; true when the voice has ended.
bool Mixer::mixVoice(Voice& voice, float* out, std::size_t frames) {
  if (voice.stopRequested.load(std::memory_order_acquire)) return true;
  if (!placeVoice(voice, frames)) return false;
  const ClickSound& sound = *voice.sound;
  const std::size_t first = static_cast<std::size_t>(voice.startFrame > framesRendered_ ? voice.startFrame - framesRendered_ : 0);
  const std::size_t count = std::min(frames - first, sound.frameCount() - voice.position);
  const auto channels = static_cast<std::size_t>(sound.channels);
  const float* in = sound.samples.data() + voice.position * channels;
  float* to = out + first * 2;
  for (std::size_t i = 0; i < count; ++i) {
    // A mono sound is centred: the same sample in both channels.
    to[2 * i] += in[i * channels];
    to[2 * i + 1] += in[i * channels + channels - 1];
  }
  voice.position += count;
  return voice.position == sound.frameCount();
}

void Mixer::render(float* out, std::size_t frames, std::int64_t nowNs, bool underflowed) {
  if (underflowed) underflows_.fetch_add(1, std::memory_order_relaxed);
  clock_.update(nowNs, framesRendered_, underflowed);
  discontinuities_.store(clock_.discontinuities(), std::memory_order_relaxed);
  takeNewVoices();
  std::fill(out, out + frames * 2, 0.0f);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < playingCount_; ++i) {
    Voice* voice = playing_[i];
    if (mixVoice(*voice, out, frames)) {
      voice->finished.store(true, std::memory_order_release);  // the main thread may free it now
    } else {
      playing_[kept++] = voice;
    }
  }
  playingCount_ = kept;
  framesRendered_ += static_cast<std::int64_t>(frames);
}

}  // namespace tickwell
