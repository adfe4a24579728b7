#pragma once

#include <array>
#include <string>

#include "assets/pictures/indicator_picture.h"
#include "core/catalogue.h"

namespace tickwell {

// Owns the two speaker pictures from start-up to shutdown, each with an optional twice-as-dense
// version for screens of a device pixel ratio of 2. A picture that cannot be read leaves its slot
// empty; nothing is reported.
class IndicatorImages {
 public:
  // Deliberate: a load fails until start-up has switched decoding on, just before the pictures
  // load, so nothing decodes a picture earlier in the start-up order than it is meant to.
  void enablePngDecoding() { pngDecodingEnabled_ = true; }
  bool loadIndicatorImage(ImageSlot slot, const std::string& path);
  bool loadHighDensityImage(ImageSlot slot, const std::string& path);
  // The slot's picture, or nothing while the slot is empty.
  SharedPicture slotPicture(ImageSlot slot) const;
  SharedPicture highDensityPicture(ImageSlot slot) const;
  void releaseIndicatorImages();

 private:
  struct Slot {
    SharedPicture picture;
    SharedPicture highDensity;
  };
  static constexpr std::size_t kSlotCount = 2;

  const Slot* slotAt(ImageSlot slot) const;
  bool load(ImageSlot slot, const std::string& path, SharedPicture Slot::*into);

  bool pngDecodingEnabled_ = false;
  std::array<Slot, kSlotCount> slots_;
};

}  // namespace tickwell
