#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tickwell {

// The product's facts, each stated once: the click sounds and their slots, the pictures' slots,
// the tempo range and the bar lengths.

// A loaded click sound.
using SoundSlot = int;

// One click sound the user can choose: its name in the sound list and its two files.
struct ClickSoundChoice {
  std::string_view name;
  std::string_view accentFile;
  std::string_view normalFile;
};

// In the list's order: the sound at list position p has its accent in slot p and its normal
// click in slot p + kNormalSoundOffset.
inline constexpr std::array<ClickSoundChoice, 3> kClickSounds = {{
    {"Real Metronome", "data/metroon.wav", "data/metrooff.wav"},
    {"Stick Click", "data/stickon.wav", "data/stickoff.wav"},
    {"Dink Sound", "data/dingon.wav", "data/dingoff.wav"},
}};
inline constexpr SoundSlot kNormalSoundOffset = 10;
constexpr SoundSlot accentSlot(int listPosition) { return listPosition; }
constexpr SoundSlot normalSlot(int listPosition) { return listPosition + kNormalSoundOffset; }
inline constexpr SoundSlot kSoundSlotCount = normalSlot(static_cast<int>(kClickSounds.size()));

// A loaded indicator picture.
using ImageSlot = int;
inline constexpr ImageSlot kSpeakerOnSlot = 0;
inline constexpr ImageSlot kSpeakerOffSlot = 1;

// Beats per minute.
inline constexpr std::int32_t kMinTempo = 40;
inline constexpr std::int32_t kMaxTempo = 250;
inline constexpr std::int32_t kInitialTempo = 120;

// Beats in a bar: the bar list holds these lengths from the shortest down.
inline constexpr int kShortestBar = 3;
inline constexpr int kLongestBar = 7;
inline constexpr int kInitialBar = 4;

}  // namespace tickwell
