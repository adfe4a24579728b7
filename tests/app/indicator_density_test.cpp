/*
 * Checks when the beat indicator draws a high-density picture instead of its 1x one. It first
 * tries the static rule IndicatorView::useHighDensity on a table of screen ratios and dense
 * pictures, then the live program at whatever ratio the test runs under.
 */
#include "app/indicator_view.h"
#include "program_fixture.h"

namespace tickwell {
namespace {

// One case: the screen's device pixel ratio, whether a dense picture was loaded, its side in
// pixels, and whether it should be used.
struct DensityCase {
  const char* what;
  qreal screenRatio;
  bool highDensityLoaded;
  int highDensitySide;
  bool used;
};

TEST(IndicatorDensityChoiceTest, TheDensePictureServesFromARatioOfOneAndAHalfWhenItIsTwiceTheSize) {
  // With a 32×32 1x picture, the dense one serves only when the ratio is at least 1.5 and the
  // dense picture is loaded and exactly twice the size: 64 qualifies, 48 does not. A null pointer
  // stands for a missing or broken file.
  const DensityCase cases[] = {
      {"a 1x screen", 1.0, true, 64, false},
      {"a 1.25x screen", 1.25, true, 64, false},
      {"a 1.5x screen", 1.5, true, 64, true},
      {"a 2x screen", 2.0, true, 64, true},
      {"a 2x screen, the dense file missing or broken", 2.0, false, 0, false},
      {"a 2x screen, the dense file not twice the size", 2.0, true, 48, false},
  };
  const IndicatorPicture picture{32, 32, false, std::vector<std::uint8_t>(32 * 32 * 4)};
  for (const DensityCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The rule is given only sizes and the dense pointer, so the dense picture needs no pixels.
    const IndicatorPicture dense{c.highDensitySide, c.highDensitySide, false, {}};
    EXPECT_EQ(IndicatorView::useHighDensity(picture, c.highDensityLoaded ? &dense : nullptr, c.screenRatio), c.used);
  }
}

// Wraps the picture's bytes as an RGB32 image without copying them, so the picture must outlive
// the image.
QImage imageOf(const IndicatorPicture& picture) {
  return QImage(picture.pixels.data(), picture.width, picture.height, picture.bytesPerRow(), QImage::Format_RGB32);
}

using IndicatorDensityTest = testing::ProgramFixture;

// CTest runs this on a 1x screen and again at QT_SCALE_FACTOR=2: the view keeps the picture's
// logical size and shows, pixel for pixel, the picture made for the screen's density.
TEST_F(IndicatorDensityTest, TheSpeakerIsDrawnFromThePictureForTheScreensDensity) {
  auto* view = qobject_cast<IndicatorView*>(widget(BeatIndicator));
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  // The ratio must match QT_SCALE_FACTOR when it is set and 1 otherwise.
  ASSERT_EQ(view->devicePixelRatioF(), scale.isEmpty() ? 1.0 : scale.toDouble()) << "the screen CTest asked for";
  const bool dense = view->devicePixelRatioF() >= 1.5;
  const SharedPicture expected = dense ? program.images().highDensityPicture(kSpeakerOffSlot)
                                       : program.images().slotPicture(kSpeakerOffSlot);
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(view->showsHighDensity(), dense);
  EXPECT_EQ(view->geometry(), QRect(15, 246, 32, 32)) << "the 1x picture's logical size";
  // The grab is in device pixels, so an exact match with the chosen picture's bytes shows it was
  // drawn unscaled at the screen's density.
  const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown, imageOf(*expected));

  // Without a dense version the 1x picture serves at every density.
  controls().setControlPicture(BeatIndicator, program.images().slotPicture(kSpeakerOnSlot), nullptr);
  // A null dense picture turns high density off at any ratio, and the size stays at the 1x
  // picture's 32×32.
  EXPECT_FALSE(view->showsHighDensity());
  EXPECT_EQ(view->size(), QSize(32, 32));
}

}  // namespace
}  // namespace tickwell
