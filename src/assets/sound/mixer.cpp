#include "assets/sound/mixer.h"

#include <algorithm>
#include <utility>

namespace tickwell {

namespace {
constexpr std::int64_t kNsPerSecond = 1'000'000'000;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }
}  // namespace

// Whole seconds first, so an output that plays for days cannot overflow.
std::int64_t framesIn(std::int64_t ns, int rate) {
  const std::int64_t seconds = floorDiv(ns, kNsPerSecond);
  return seconds * rate + (ns - seconds * kNsPerSecond) * rate / kNsPerSecond;
}

std::int64_t nsOfFrames(std::int64_t frames, int rate) {
  const std::int64_t seconds = floorDiv(frames, rate);
  return seconds * kNsPerSecond + (frames - seconds * rate) * kNsPerSecond / rate;
}

void Mixer::takeNewVoices() {
  Voice* voice = nullptr;
  while (playingCount_ < kMaxPlaying && incoming_.pop(voice)) {
    if (voice->stopRequested.load(std::memory_order_acquire) || voice->isWithdrawn()) {
      voice->finished.store(true, std::memory_order_release);
      continue;
    }
    voice->startFrame = framesIn(voice->requestNs, rate_) + latencyFrames_;
    playing_[playingCount_++] = voice;
  }
}

void Mixer::restartTimeLine(std::size_t frames, std::int64_t nowNs) {
  // This request's frames end where the time line stands now...
  const auto size = static_cast<std::int64_t>(frames);
  std::int64_t start = framesIn(nowNs + positionLeadNs(), rate_) - size;
  // ...unless the stream resumes for a click that came before it could: then it starts with
  // that click, which would otherwise be late. Not for a click handed over ahead: that is never
  // played late, and its beat, noticed late, places a click of its own where it is recorded.
  const std::int64_t resumeFrames = framesIn(kResumeForClickNs, rate_);
  for (std::size_t i = 0; i < playingCount_; ++i) {
    Voice& voice = *playing_[i];
    const std::int64_t due = voice.startFrame;
    if (voice.position > 0 || due >= start || start - due > resumeFrames) continue;
    if (voice.withdrawIfAhead() || voice.isWithdrawn()) continue;
    start = due;
  }
  // Frames already taken before the silence may be counted again: what matters is that the
  // time line goes on from where the tick counter stands, so no click after this moves.
  framesRendered_ = start;
  count(counters_.restarts);
}

// A voice whose frame has just passed starts at once. One whose place passed long ago is dropped:
// a click asked for too late, or the rest of one that a silence cut off (it would sound out of
// place, as a click of its own). A click handed over ahead of its beat is never played late: it is
// withdrawn, and the beat's pass places its click where the clock records the beat. Voices from
// `first` on are judged.
void Mixer::settleVoices(std::size_t first) {
  std::size_t kept = first;
  for (std::size_t i = first; i < playingCount_; ++i) {
    Voice* voice = playing_[i];
    if (keepsItsPlace(*voice)) {
      playing_[kept++] = voice;
    } else {
      voice->finished.store(true, std::memory_order_release);
    }
  }
  playingCount_ = kept;
}

bool Mixer::keepsItsPlace(Voice& voice) {
  if (voice.isWithdrawn()) return false;
  const std::int64_t behind = framesRendered_ - voice.startFrame;
  if (voice.position > 0) {
    // Only a jump of the time line inside the click puts its rest out of place: a click held
    // with the stream, however long, goes on where it stopped.
    if (behind - static_cast<std::int64_t>(voice.position) <= staleFrames_) return true;
    count(counters_.droppedVoices);  // the rest of a click that a silence cut off
    return false;
  }
  if (behind <= 0) return true;
  if (voice.withdrawIfAhead()) return false;  // its beat's pass places its click afresh
  if (behind > staleFrames_) {
    count(counters_.droppedVoices);
    return false;
  }
  count(counters_.lateVoices);
  voice.startFrame = framesRendered_;
  return true;
}

// Adds the part of `voice` that falls in this buffer; true when the voice has ended.
bool Mixer::mixVoice(Voice& voice, float* out, std::size_t frames) {
  if (voice.stopRequested.load(std::memory_order_acquire) || voice.isWithdrawn()) return true;
  const std::int64_t end = framesRendered_ + static_cast<std::int64_t>(frames);
  if (voice.startFrame >= end) return false;
  if (voice.position == 0 && !voice.begin()) return true;  // taken back just now
  const ClickSound& sound = *voice.sound;
  const auto first = static_cast<std::size_t>(std::max<std::int64_t>(voice.startFrame - framesRendered_, 0));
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

// The server's word, not the length of the silence: a server that stalled with the stream in its
// hands plays it on where it stopped, and a time line begun afresh would put the next click early
// by all of the stall.
bool Mixer::startedAfresh() const {
  return resumeIsFresh_ || read(counters_.underflows) != underflowsBeforeSilence_;
}

void Mixer::mixVoices(float* out, std::size_t frames, Mixing which) {
  std::fill(out, out + frames * 2, 0.0f);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < playingCount_; ++i) {
    Voice* voice = playing_[i];
    const bool mixed = which == Mixing::All || (which == Mixing::Sounding && voice->position > 0);
    if (mixed && mixVoice(*voice, out, frames)) {
      voice->finished.store(true, std::memory_order_release);  // the main thread may free it now
    } else {
      playing_[kept++] = voice;
    }
  }
  playingCount_ = kept;
  framesRendered_ += static_cast<std::int64_t>(frames);
}

void Mixer::render(float* out, std::size_t frames, std::int64_t nowNs) {
  const std::size_t firstNew = playingCount_;
  takeNewVoices();
  const bool fresh = freshStart_.exchange(false, std::memory_order_acq_rel);
  // A resume that has not started its time line yet is not begun again: an output that asks this
  // seldom still plays.
  if (endsASilence(nowNs)) {
    resuming_ = true;
    resumedNs_ = nowNs;
    resumeIsFresh_ = false;
    underflowsBeforeSilence_ = underflowsAtLastRequest_;
  }
  resumeIsFresh_ = resumeIsFresh_ || fresh;
  lastRequestNs_ = nowNs;
  underflowsAtLastRequest_ = read(counters_.underflows);
  if (resuming_ && nowNs - resumedNs_ <= kCatchUpNs) {
    // The server's first requests after a silence, all at once: if it ran on meanwhile it may
    // drop the head of what they are answered with, so a click begun there would be cut or
    // lost. No click begins in them, and the time line goes on or starts afresh with the next
    // request, which it plays whole. A click already sounding goes on while the server may
    // have held the stream (a pause in it would be heard as a click of its own); after a silence
    // the server played, what is left of it would sound as one.
    mixVoices(out, frames, startedAfresh() ? Mixing::None : Mixing::Sounding);
    return;
  }
  // After a silence every voice is judged again, not only the new ones: one taken before it
  // would otherwise sound late by all of the silence, or by the catch-up.
  const bool resumed = std::exchange(resuming_, false);
  const bool restarted = resumed && startedAfresh();
  if (restarted) restartTimeLine(frames, nowNs);
  settleVoices(resumed ? 0 : firstNew);
  mixVoices(out, frames, Mixing::All);
  const std::int64_t leadNs = nsOfFrames(framesRendered_, rate_) - nowNs;
  positionLeadNs_.store(leadNs, std::memory_order_release);
  if (restarted || std::exchange(moved_, false)) {
    silenceWatch_.restart(leadNs, nowNs);
  } else {
    switch (silenceWatch_.follow(leadNs, nowNs)) {
      case ServerSilenceWatch::Step::Fell: count(counters_.serverSilences); break;
      case ServerSilenceWatch::Step::Rose: count(counters_.serverSkips); break;
      case ServerSilenceWatch::Step::None: break;
    }
  }
}

}  // namespace tickwell
