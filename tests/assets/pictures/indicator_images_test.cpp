/*
 * Tests IndicatorImages, which decodes PNG files into the two indicator slots. Loading is refused
 * until enablePngDecoding() is called, so the fixture calls it in its constructor, and each test
 * writes its files into a fresh TempDir. A successful load fills a slot that slotPicture() then
 * returns. Every failed load here returns false and leaves the slot empty, and
 * releaseIndicatorImages() empties both slots.
 */
#include "assets/pictures/indicator_images.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "assets/pictures/png_decoder.h"
#include "png_fixtures.h"
#include "temp_dir.h"

namespace tickwell {
namespace {

using testing::PngFixture;

// Members are destroyed in reverse order, so images goes before dir removes the files.
class IndicatorImagesTest : public ::testing::Test {
 protected:
  IndicatorImagesTest() { images.enablePngDecoding(); }

  testing::TempDir dir;
  IndicatorImages images;
};

class PngFormatTest : public IndicatorImagesTest, public ::testing::WithParamInterface<PngFixture> {};

// Each format in pngFixtures() is encoded and loaded into the speaker-on slot. It must give the
// fixture's size and expectedPixels, four bytes per pixel in blue, green, red, alpha order, while
// the speaker-off slot stays empty.
TEST_P(PngFormatTest, DecodesToBlueGreenRedAlphaAsStored) {
  const PngFixture& fixture = GetParam();
  const std::string path = dir.write("picture.png", testing::encodePng(fixture));
  ASSERT_TRUE(images.loadIndicatorImage(kSpeakerOnSlot, path));
  const SharedPicture picture = images.slotPicture(kSpeakerOnSlot);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, testing::kFixtureWidth);
  EXPECT_EQ(picture->height, testing::kFixtureHeight);
  EXPECT_EQ(picture->pixels, testing::expectedPixels(fixture));
  EXPECT_EQ(images.slotPicture(kSpeakerOffSlot), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Formats, PngFormatTest, ::testing::ValuesIn(testing::pngFixtures()),
                         [](const auto& info) { return info.param.name; });

// The first fixture, encoded: the valid file that the damaged cases start from.
std::vector<std::uint8_t> validPng() { return testing::encodePng(testing::pngFixtures().front()); }

std::vector<std::uint8_t> cutTo(std::vector<std::uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// XOR with 0x40 changes exactly one bit of the byte at `at`; at() throws if the index is past the
// end.
std::vector<std::uint8_t> withByteFlipped(std::vector<std::uint8_t> bytes, std::size_t at) {
  bytes.at(at) ^= 0x40;
  return bytes;
}

struct BrokenCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

class BrokenPngTest : public IndicatorImagesTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenPngTest, FailsAndLeavesTheSlotEmpty) {
  const std::string path = dir.write("speakeron.png", GetParam().bytes);
  EXPECT_FALSE(images.loadIndicatorImage(kSpeakerOnSlot, path));
  EXPECT_EQ(images.slotPicture(kSpeakerOnSlot), nullptr);
}

// A PNG opens with an 8-byte signature, then IHDR: 4 bytes of length, 4 of type, 13 of data and 4
// of CRC, 25 in all. The next chunk starts at byte 33 when it follows IHDR directly.
const std::size_t kIdatOffset = 8 + 25;  // signature, then the 25-byte IHDR chunk

// Byte 17 is one byte into the IHDR data, which the chunk's CRC covers, and 12 bytes past the
// offset lies inside the next chunk's data. The cuts end inside the signature, the header and the
// image data. pngHeaderOnly writes only a header chunk, here with sides of 100000, zero, and 32
// with no image data.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenPngTest,
    ::testing::Values(
        BrokenCase{"Empty", {}},
        BrokenCase{"TextFile", {'h', 'e', 'l', 'l', 'o', ' ', 'p', 'n', 'g', '\n'}},
        BrokenCase{"CutInSignature", cutTo(validPng(), 5)},
        BrokenCase{"CutInHeader", cutTo(validPng(), 20)},
        BrokenCase{"CutInImageData", cutTo(validPng(), kIdatOffset + 20)},
        BrokenCase{"DamagedHeaderChunk", withByteFlipped(validPng(), 17)},
        BrokenCase{"DamagedImageData", withByteFlipped(validPng(), kIdatOffset + 12)},
        BrokenCase{"AbsurdSize", testing::pngHeaderOnly(100000, 100000)},
        BrokenCase{"ZeroSize", testing::pngHeaderOnly(0, 0)},
        BrokenCase{"HeaderWithoutImageData", testing::pngHeaderOnly(32, 32)}),
    [](const auto& info) { return info.param.name; });

TEST_F(IndicatorImagesTest, RefusesPicturesLargerThanTheLimit) {
  // A picture exactly kMaxPictureSide wide or tall loads, and one pixel more in either direction
  // is refused.
  const auto largest = static_cast<std::uint32_t>(kMaxPictureSide);
  EXPECT_TRUE(images.loadIndicatorImage(kSpeakerOnSlot, dir.write("wide.png", testing::encodeGreyPng(largest, 1))));
  EXPECT_TRUE(images.loadIndicatorImage(kSpeakerOffSlot, dir.write("tall.png", testing::encodeGreyPng(1, largest))));
  // The over-limit loads use a second instance, whose slots start empty.
  IndicatorImages fresh;
  fresh.enablePngDecoding();
  EXPECT_FALSE(fresh.loadIndicatorImage(kSpeakerOnSlot, dir.write("wider.png", testing::encodeGreyPng(largest + 1, 1))));
  EXPECT_FALSE(fresh.loadIndicatorImage(kSpeakerOffSlot, dir.write("taller.png", testing::encodeGreyPng(1, largest + 1))));
}

TEST_F(IndicatorImagesTest, MissingFilesAndFoldersLeaveTheSlotEmpty) {
  // Both a path that does not exist and a directory named like a PNG fail.
  EXPECT_FALSE(images.loadIndicatorImage(kSpeakerOnSlot, (dir.path() / "missing.png").string()));
  std::filesystem::create_directory(dir.path() / "folder.png");
  EXPECT_FALSE(images.loadIndicatorImage(kSpeakerOnSlot, (dir.path() / "folder.png").string()));
  EXPECT_EQ(images.slotPicture(kSpeakerOnSlot), nullptr);
}

TEST_F(IndicatorImagesTest, OnlyItsTwoSlotsLoadAndEmptySlotsGiveNoPicture) {
  const std::string path = dir.write("picture.png", validPng());
  // Slot numbers other than the two speaker slots are refused and read back as no picture.
  EXPECT_FALSE(images.loadIndicatorImage(2, path));
  EXPECT_FALSE(images.loadIndicatorImage(-1, path));
  EXPECT_EQ(images.slotPicture(2), nullptr);
  EXPECT_EQ(images.slotPicture(-1), nullptr);
  EXPECT_TRUE(images.loadIndicatorImage(kSpeakerOffSlot, path));
  EXPECT_NE(images.slotPicture(kSpeakerOffSlot), nullptr);
}

// Built without the fixture, so the instance starts with decoding off: the same file fails before
// enablePngDecoding() and loads after it.
TEST(IndicatorImagesGateTest, NothingLoadsBeforeDecodingIsEnabled) {
  testing::TempDir dir;
  const std::string path = dir.write("picture.png", validPng());
  IndicatorImages images;
  EXPECT_FALSE(images.loadIndicatorImage(kSpeakerOnSlot, path));
  images.enablePngDecoding();
  EXPECT_TRUE(images.loadIndicatorImage(kSpeakerOnSlot, path));
}

TEST_F(IndicatorImagesTest, ReleaseEmptiesEverySlot) {
  const std::string path = dir.write("picture.png", validPng());
  images.loadIndicatorImage(kSpeakerOnSlot, path);
  images.loadIndicatorImage(kSpeakerOffSlot, path);
  images.releaseIndicatorImages();
  EXPECT_EQ(images.slotPicture(kSpeakerOnSlot), nullptr);
  EXPECT_EQ(images.slotPicture(kSpeakerOffSlot), nullptr);
}

// Loads the pictures shipped in the source tree's data folder. The indicator's top edge is at y
// 246 in a 280-high window, which leaves 34 rows.
TEST(ShippedPicturesTest, BothSpeakerPicturesDecodeAndFitTheVisibleRows) {
  IndicatorImages images;
  images.enablePngDecoding();
  for (const ImageSlot slot : {kSpeakerOnSlot, kSpeakerOffSlot}) {
    const char* file = slot == kSpeakerOnSlot ? "/data/speakeron.png" : "/data/speakeroff.png";
    ASSERT_TRUE(images.loadIndicatorImage(slot, std::string(TICKWELL_SOURCE_DIR) + file)) << file;
    EXPECT_LE(images.slotPicture(slot)->height, 34) << "only 34 rows show in the window";
    EXPECT_LE(images.slotPicture(slot)->width, 50);
  }
}

}  // namespace
}  // namespace tickwell
