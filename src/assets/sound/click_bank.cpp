/*
 * Keeps one sound and its voices per slot and hands each voice to the mixer through its queue. The
 * audio callback holds voices by raw pointer, so a voice is freed only after it reports finished,
 * whether it sits in its slot or in retired_. openAudioOutput must come before loadClick, since a
 * load without an output fails. At most one voice, ahead_, is a click handed over before its beat;
 * playClick and handOverClick confirm, keep or withdraw it, and a withdraw that fails means it has
 * begun to sound and stands. releaseAllClicks stops the stream before anything is freed.
 */
#include "assets/sound/click_bank.h"

#include <algorithm>
#include <utility>

#include "assets/sound/mixer_format.h"
#include "assets/sound/system_output.h"
#include "assets/regular_file.h"
#include "assets/sound/wav_reader.h"

namespace tickwell {

namespace {

// A voice the callback has marked finished is no longer held by the mixer, so freeing it here is
// allowed.
void eraseFinished(std::vector<std::unique_ptr<Voice>>& voices) {
  std::erase_if(voices, [](const std::unique_ptr<Voice>& voice) { return voice->isFinished(); });
}

}  // namespace

ClickBank::ClickBank() : ClickBank(openSystemOutput) {}

ClickBank::ClickBank(OutputOpener openOutput) : openOutput_(std::move(openOutput)), mixer_(kOutputRate, kLatencyNs) {}

const ClickBank::Slot* ClickBank::slotAt(SoundSlot slot) const {
  return slot >= 0 && slot < kSoundSlotCount ? &slots_[static_cast<std::size_t>(slot)] : nullptr;
}

ClickBank::Slot* ClickBank::slotAt(SoundSlot slot) {
  return const_cast<Slot*>(std::as_const(*this).slotAt(slot));
}

bool ClickBank::hasSound(SoundSlot slot) const { return soundOf(slot) != nullptr; }

std::shared_ptr<const ClickSound> ClickBank::soundOf(SoundSlot slot) const {
  const Slot* held = slotAt(slot);
  return held ? held->sound : nullptr;
}

std::size_t ClickBank::voiceCount(SoundSlot slot) const {
  const Slot* held = slotAt(slot);
  return held ? held->voices.size() : 0;
}

bool ClickBank::openAudioOutput() {
  if (!stream_) stream_ = openOutput_(mixer_);
  return stream_ != nullptr;
}

bool ClickBank::loadClick(SoundSlot slot, const std::string& path) {
  Slot* target = slotAt(slot);
  // Requiring an open output here keeps the rule that a slot holds a sound only while stream_ is
  // set, which startVoice relies on when it calls wake.
  if (!target || !stream_) return false;
  const auto bytes = readRegularFile(path, kMaxFileBytes);
  if (!bytes) return false;
  const auto wav = readWav(*bytes);
  if (!wav) return false;
  auto sound = toMixerFormat(*wav);
  if (!sound) return false;

  // The old sound's voices fall silent at the next callback and are freed once it lets go.
  if (ahead_ && aheadSlot_ == slot) ahead_ = nullptr;
  for (auto& voice : target->voices) {
    voice->requestStop();
    retired_.push_back(std::move(voice));
  }
  target->voices.clear();
  target->sound = std::make_shared<const ClickSound>(std::move(*sound));
  reclaimRetired();
  return true;
}

void ClickBank::playClick(SoundSlot slot, std::int64_t atNs) {
  // ahead_ is cleared in every case: a click that stands is no longer ahead, and one taken back
  // gives way to the new voice.
  Voice* ahead = std::exchange(ahead_, nullptr);
  if (ahead) {
    const bool same = aheadSlot_ == slot && ahead->requestNs == atNs;
    // For the same click, a confirm that succeeds ends the call; otherwise a new voice starts. For
    // a different click, a failed withdraw means the old one is sounding and it stands instead.
    if (same ? ahead->confirm() : !ahead->withdraw()) return;
  }
  startVoice(slot, atNs, false);
}

void ClickBank::handOverClick(SoundSlot slot, std::int64_t atNs) {
  // The same click is already waiting in the output, so nothing changes.
  if (ahead_ && aheadSlot_ == slot && ahead_->requestNs == atNs && !ahead_->isWithdrawn()) return;
  // The earlier click has begun to sound: it stays in ahead_ and the new one is not handed over.
  if (ahead_ && !ahead_->withdraw()) return;
  // startVoice may return null for an empty slot or a full queue, leaving no click ahead.
  ahead_ = startVoice(slot, atNs, true);
  aheadSlot_ = slot;
}

void ClickBank::takeBackClick() {
  if (ahead_) ahead_->withdraw();
  ahead_ = nullptr;
}

Voice* ClickBank::startVoice(SoundSlot slot, std::int64_t atNs, bool ahead) {
  Slot* target = slotAt(slot);
  if (!target || !target->sound) return nullptr;
  eraseFinished(target->voices);
  reclaimRetired();
  auto voice = std::make_unique<Voice>(target->sound, atNs, ahead);
  // A full hand-off means the output cannot take the voice: that click is silent.
  if (!mixer_.submit(voice.get())) return nullptr;
  Voice* started = voice.get();
  target->voices.push_back(std::move(voice));
  // stream_ is set here because the slot holds a sound, which loadClick only allows with an output
  // open.
  stream_->wake();
  return started;
}

void ClickBank::reclaimRetired() { eraseFinished(retired_); }

void ClickBank::releaseAllClicks() {
  // Stopping the output first silences every voice at once and ends the callback, so the
  // voices and sounds can then go in slot order.
  if (stream_) stream_->stop();
  ahead_ = nullptr;
  for (Slot& slot : slots_) {
    slot.voices.clear();
    slot.sound.reset();
  }
  retired_.clear();
  stream_.reset();
}

}  // namespace tickwell
