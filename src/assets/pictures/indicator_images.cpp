/*
 * Holds, for each image slot, a decoded picture and its twice-as-dense version as shared pointers,
 * filling one of the two through a member pointer. Readers get a copy of the pointer, or null for
 * a slot out of range. Loading needs PNG decoding to be enabled first.
 */
#include "assets/pictures/indicator_images.h"

#include <utility>

#include "assets/pictures/png_decoder.h"
#include "assets/regular_file.h"

namespace tickwell {

const IndicatorImages::Slot* IndicatorImages::slotAt(ImageSlot slot) const {
  return slot >= 0 && static_cast<std::size_t>(slot) < kSlotCount ? &slots_[static_cast<std::size_t>(slot)] : nullptr;
}

// Any failure (decoding off, slot out of range, file not opened, PNG not decoded) returns false
// and leaves the slot as it was.
bool IndicatorImages::load(ImageSlot slot, const std::string& path, SharedPicture Slot::*into) {
  if (!pngDecodingEnabled_ || !slotAt(slot)) return false;
  const FileHandle file = openRegularFile(path);
  if (!file) return false;
  std::optional<IndicatorPicture> picture = decodePng(file.get());
  if (!picture) return false;
  slots_[static_cast<std::size_t>(slot)].*into = std::make_shared<const IndicatorPicture>(std::move(*picture));
  return true;
}

bool IndicatorImages::loadIndicatorImage(ImageSlot slot, const std::string& path) {
  return load(slot, path, &Slot::picture);
}

bool IndicatorImages::loadHighDensityImage(ImageSlot slot, const std::string& path) {
  return load(slot, path, &Slot::highDensity);
}

SharedPicture IndicatorImages::slotPicture(ImageSlot slot) const {
  const Slot* held = slotAt(slot);
  return held ? held->picture : nullptr;
}

SharedPicture IndicatorImages::highDensityPicture(ImageSlot slot) const {
  const Slot* held = slotAt(slot);
  return held ? held->highDensity : nullptr;
}

void IndicatorImages::releaseIndicatorImages() {
  // Views still holding a picture keep it alive until they let go.
  for (Slot& held : slots_) held = {};
}

}  // namespace tickwell
