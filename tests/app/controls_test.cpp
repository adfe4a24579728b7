/*
 * Checks the sixteen controls the program builds in its window: their creation order, class,
 * geometry, caption and initial state. It tests how the state, text and disable calls behave for
 * each kind of control and for ids with no control, and whether captions still fit at larger font
 * DPIs. It also covers the tab order, the beat indicator's picture handling and the link's
 * colours. kTable is the one expected layout that the order, fit and caption tests all read.
 * Controls are reached by id through the fixture's widget() and controls().
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include "app/group_frame.h"
#include "app/hyperlink.h"
#include "app/indicator_view.h"
#include "paint_counter.h"
#include "program_fixture.h"

namespace tickwell {
namespace {

using ControlsTest = testing::ProgramFixture;

// Expected shape of one control: its id, the class name Qt's meta-object reports (namespace
// included), its geometry in window coordinates, and its caption ("" when it shows none).
struct Expected {
  int id;
  const char* kind;
  QRect place;
  const char* text;
};

// Rows are in ControlId order, which the first test also checks as the order of creation.
const Expected kTable[] = {
    {TempoFrame, "tickwell::GroupFrame", {10, 7, 280, 105}, "BPM Control"},
    {TempoDisplay, "tickwell::Readout", {20, 45, 40, 20}, "120"},
    {TempoSlider, "QSlider", {65, 40, 220, 30}, ""},
    {OptionsFrame, "tickwell::GroupFrame", {10, 120, 280, 120}, "Options"},
    {AccentCheck, "QCheckBox", {20, 145, 200, 20}, "Accent first beat of bar (downbeat)"},
    {BeatsLabel, "QLabel", {20, 170, 200, 20}, "Number of beats in bar"},
    {BeatsList, "tickwell::ChoiceList", {140, 168, 40, 20}, ""},
    {SoundLabel, "QLabel", {20, 205, 200, 20}, "Metronome click sound"},
    {SoundList, "tickwell::ChoiceList", {145, 202, 110, 20}, ""},
    {StartStopButton, "QPushButton", {210, 247, 80, 25}, "Start"},
    {MinusTenButton, "QPushButton", {20, 80, 60, 25}, "-10"},
    {MinusFiveButton, "QPushButton", {85, 80, 60, 25}, "-5"},
    {PlusFiveButton, "QPushButton", {155, 80, 60, 25}, "+5"},
    {PlusTenButton, "QPushButton", {220, 80, 60, 25}, "+10"},
    {BeatIndicator, "tickwell::IndicatorView", {15, 246, 32, 32}, ""},  // the speaker picture's size
    {WebsiteLink, "tickwell::Hyperlink", {135, 252, 70, 20}, "Visit Website"},
};

// className() reports the most derived class declared with Q_OBJECT, so a plain QSlider reads
// "QSlider" and the program's own classes read with their namespace.
QString kindOf(QWidget* widget) { return QString::fromLatin1(widget->metaObject()->className()); }

// Both list controls are treated as QComboBox here, and their items are read in order.
QStringList itemsOf(QWidget* list) {
  QStringList items;
  auto* combo = static_cast<QComboBox*>(list);
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

TEST_F(ControlsTest, AreCreatedInOrderWithTheirKindsPlacesAndTexts) {
  const QObjectList children = program.window().children();
  // children() keeps creation order, so finding each control at index e.id proves the controls
  // were created in id order.
  ASSERT_EQ(children.size(), 17) << "the sixteen controls, then the screen reader's announcer";
  EXPECT_EQ(children.back(), &program.announcer());
  for (const Expected& e : kTable) {
    SCOPED_TRACE(e.id);
    QWidget* control = widget(e.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(children.at(e.id), control) << "created in ControlId order";
    EXPECT_EQ(kindOf(control), QString::fromLatin1(e.kind));
    EXPECT_EQ(control->geometry(), e.place);
    EXPECT_EQ(controls().getControlText(e.id), QString::fromLatin1(e.text));
    EXPECT_TRUE(control->isEnabled());
    EXPECT_TRUE(control->isVisible());
  }
}

TEST_F(ControlsTest, StartWithTheirInitialStates) {
  // BeatsList index 1 is "4" and SoundList index 0 is Real Metronome. The slider spans 40 to 250
  // and starts at 120.
  EXPECT_EQ(itemsOf(widget(BeatsList)), QStringList({"3", "4", "5", "6", "7"}));
  EXPECT_EQ(itemsOf(widget(SoundList)), QStringList({"Real Metronome", "Stick Click", "Dink Sound"}));
  EXPECT_EQ(controls().getControlState(BeatsList), 1);
  EXPECT_EQ(controls().getControlState(SoundList), 0);
  EXPECT_EQ(controls().getControlState(AccentCheck), 1);
  EXPECT_EQ(controls().getControlState(TempoSlider), 120);
  const auto* slider = static_cast<QSlider*>(widget(TempoSlider));
  EXPECT_EQ(slider->minimum(), 40);
  EXPECT_EQ(slider->maximum(), 250);
  EXPECT_EQ(slider->orientation(), Qt::Horizontal);
  EXPECT_EQ(slider->tickPosition(), QSlider::NoTicks);
  EXPECT_TRUE(static_cast<QLineEdit*>(widget(TempoDisplay))->isReadOnly());
  for (const int list : {BeatsList, SoundList}) EXPECT_FALSE(static_cast<QComboBox*>(widget(list))->isEditable());
  EXPECT_EQ(static_cast<IndicatorView*>(widget(BeatIndicator))->picture(),
            program.images().slotPicture(kSpeakerOffSlot));
  EXPECT_EQ(program.window().focusWidget(), &program.window()) << "no control has the focus";
}

// Width left for a caption inside its control, as the style lays the control out.
int captionRoom(int id, QWidget* control, QWidget* listBeside) {
  // For a check box or push button, the room is the style's contents rectangle, which leaves out
  // the indicator box or the button's margins. A label with a list beside it ends where the list
  // begins: BeatsLabel at x 20 with BeatsList at 140 gets 120 of its 200 pixels. Frames allow
  // their width less 20, and any other control gets its full width.
  QStyle* style = control->style();
  if (auto* check = qobject_cast<QCheckBox*>(control)) {
    QStyleOptionButton option;
    option.initFrom(check);
    option.text = check->text();
    return style->subElementRect(QStyle::SE_CheckBoxContents, &option, check).width();
  }
  if (auto* button = qobject_cast<QPushButton*>(control)) {
    QStyleOptionButton option;
    option.initFrom(button);
    return style->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
  }
  if (listBeside) return listBeside->x() - control->x();  // the list covers the label's right part
  if (id == TempoFrame || id == OptionsFrame) return control->width() - 20;
  return control->width();
}

// A paint device whose logical DPI is the desktop's font DPI: what a font in points grows with.
QImage deviceAtDpi(int dpi) {
  // A 1×1 image is enough, since only its logical DPI is used. Dots per metre are dots per inch
  // divided by 0.0254: for example, 96 / 0.0254 ≈ 3779.5, which rounds to 3780.
  QImage device(1, 1, QImage::Format_RGB32);
  device.setDotsPerMeterX(qRound(dpi / 0.0254));
  device.setDotsPerMeterY(qRound(dpi / 0.0254));
  return device;
}

// At the desktop's font DPI of 96, 120 and 144 (a large-text setting, Qt's scaling off) every
// caption still fits the room its fixed control leaves it.
TEST_F(ControlsTest, EveryCaptionAndListItemShowsWholeAtEveryFontDpi) {
  // Labels whose right part a list covers, mapped from the label's id to the list's id.
  const std::map<int, int> listBeside = {{BeatsLabel, BeatsList}, {SoundLabel, SoundList}};
  for (const int dpi : {96, 120, 144}) {
    SCOPED_TRACE(dpi);
    const QImage device = deviceAtDpi(dpi);
    for (const Expected& e : kTable) {
      // Controls without a caption are skipped, and so is the tempo display, whose number is not a
      // fixed caption.
      if (*e.text == '\0' || e.id == TempoDisplay) continue;
      QWidget* control = widget(e.id);
      const auto beside = listBeside.find(e.id);
      const int room = captionRoom(e.id, control, beside == listBeside.end() ? nullptr : widget(beside->second));
      // Measured on the DPI device, so the width is what the font in points takes on a desktop at
      // that DPI, not on the test's own screen.
      EXPECT_LE(QFontMetrics(control->font(), &device).horizontalAdvance(QString::fromLatin1(e.text)), room) << e.text;
    }
    // Each list item must fit the combo box's edit field, as the style lays it out with the frame
    // on and without the drop-down arrow.
    for (const int id : {BeatsList, SoundList}) {
      auto* list = static_cast<QComboBox*>(widget(id));
      QStyleOptionComboBox option;
      option.initFrom(list);
      option.frame = true;
      const int room = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list).width();
      for (const QString& item : itemsOf(list)) {
        EXPECT_LE(QFontMetrics(list->font(), &device).horizontalAdvance(item), room) << item.toStdString();
      }
    }
  }
  // The fit checks measure with each control's own font, and here all controls must share
  // Controls::controlFont().
  for (int id = 0; id < kControlCount; ++id) EXPECT_EQ(widget(id)->font(), Controls::controlFont()) << "one font for all";
}

// One row: write `set` to control `id` and expect `reads` back.
struct StateCase {
  const char* name;
  int id;
  std::int32_t set;
  std::int32_t reads;
};

class ControlStateTest : public testing::ProgramFixture, public ::testing::WithParamInterface<StateCase> {};

TEST_P(ControlStateTest, SetsAndReadsByKindWithoutRaisingEvents) {
  const StateCase& c = GetParam();
  controls().setControlState(c.id, c.set);
  EXPECT_EQ(controls().getControlState(c.id), c.reads);
  // Four passes follow the write. Had the write raised a change event, the slider rows would have
  // moved the clock or the display away from 120.
  runPasses(4);
  EXPECT_EQ(program.clock().tempo(), 120) << "a program-set value raised an event";
  EXPECT_EQ(controls().getControlText(TempoDisplay), QStringLiteral("120"));
}

// The slider clamps to 40–250, and a check box reads 1 for any non-zero value. A list reads -1
// when nothing is selected, so index 5 of BeatsList's five items (0 to 4) selects none. Labels and
// buttons hold no state and read 0, as do ids -1 and 16, which lie outside the sixteen controls.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ControlStateTest,
    ::testing::Values(StateCase{"SliderBelowRange", TempoSlider, 30, 40}, StateCase{"SliderAboveRange", TempoSlider, 260, 250},
                      StateCase{"SliderInRange", TempoSlider, 97, 97}, StateCase{"CheckNonZeroTicks", AccentCheck, 7, 1},
                      StateCase{"CheckZeroClears", AccentCheck, 0, 0}, StateCase{"ListSelects", BeatsList, 4, 4},
                      StateCase{"ListMinusOneSelectsNone", SoundList, -1, -1},
                      StateCase{"ListPastTheEndSelectsNone", BeatsList, 5, -1},
                      StateCase{"LabelHasNoState", BeatsLabel, 3, 0}, StateCase{"ButtonHasNoState", StartStopButton, 3, 0},
                      StateCase{"IdBelowRange", -1, 3, 0}, StateCase{"IdAboveRange", 16, 3, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(ControlsTest, AnIdWithoutAControlDoesNothing) {
  // For ids below, just past and far past the control range, each setter must change nothing and
  // each getter must return an empty string or 0.
  for (const int id : {-1, 16, 1000}) {
    controls().setControlText(id, QStringLiteral("x"));
    controls().setControlDisabled(id, 1);
    controls().setControlPicture(id, nullptr);
    EXPECT_EQ(controls().getControlText(id), QString());
    EXPECT_EQ(controls().getControlState(id), 0);
  }
}

TEST_F(ControlsTest, TextsReplaceCaptionsOfEveryKind) {
  // Frames, the display, the check box, a label, a button and the link all take setControlText as
  // their caption.
  for (const int id : {TempoFrame, TempoDisplay, AccentCheck, BeatsLabel, StartStopButton, WebsiteLink}) {
    controls().setControlText(id, QStringLiteral("New text"));
    EXPECT_EQ(controls().getControlText(id), QStringLiteral("New text")) << id;
  }
}

TEST_F(ControlsTest, ADisabledListKeepsAndReportsItsSelection) {
  // Index 3 of the bar list is "6". Disabling greys the list, but its selection still reads back
  // and still sets beatSettings().beatsPerBar.
  controls().setControlState(BeatsList, 3);
  controls().setControlDisabled(BeatsList, 1);
  EXPECT_FALSE(widget(BeatsList)->isEnabled());
  EXPECT_EQ(controls().getControlState(BeatsList), 3);
  EXPECT_EQ(controls().beatSettings().beatsPerBar, 6);
  controls().setControlDisabled(BeatsList, 0);
  EXPECT_TRUE(widget(BeatsList)->isEnabled());
}

TEST_F(ControlsTest, TheDisplayCanBeSelectedAndCopiedButNotEdited) {
  auto* display = static_cast<QLineEdit*>(widget(TempoDisplay));
  // Typing, a backspace and a paste all reach the read-only display and none of them changes
  // "120", while selection still works so the value can be copied.
  display->setFocus();
  QTest::keyClick(display, Qt::Key_End);
  QTest::keyClicks(display, "9");
  QTest::keyClick(display, Qt::Key_Backspace);
  QTest::keyClick(display, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(display->text(), QStringLiteral("120"));
  display->selectAll();
  EXPECT_EQ(display->selectedText(), QStringLiteral("120"));
}

TEST_F(ControlsTest, TabMovesTheFocusInOrderAndSkipsTheDisabledList) {
  // Returns the id of the control holding focus, or -1 if none does.
  const auto focusedId = [&] {
    for (int id = 0; id < kControlCount; ++id) {
      if (widget(id)->hasFocus()) return id;
    }
    return -1;
  };
  // Presses Tab `count` times with the given modifiers and records where the focus lands after
  // each press.
  const auto tabs = [&](int count, Qt::KeyboardModifiers modifiers) {
    std::vector<int> ids;
    for (int i = 0; i < count; ++i) {
      key(Qt::Key_Tab, modifiers);
      ids.push_back(focusedId());
    }
    return ids;
  };
  // Ten controls take focus, and frames, labels, the indicator and the no-focus link are passed
  // over, so the eleventh Tab wraps to the display. Shift+Tab from the display goes back to the
  // last button.
  EXPECT_EQ(tabs(11, Qt::NoModifier), (std::vector<int>{TempoDisplay, TempoSlider, AccentCheck, BeatsList, SoundList,
                                                          StartStopButton, MinusTenButton, MinusFiveButton,
                                                          PlusFiveButton, PlusTenButton, TempoDisplay}));
  EXPECT_EQ(tabs(2, Qt::ShiftModifier), (std::vector<int>{PlusTenButton, PlusFiveButton}));

  // A disabled list drops out of the order, so Tab from the check box goes straight to the sound
  // list.
  controls().setControlDisabled(BeatsList, 1);
  widget(AccentCheck)->setFocus();
  EXPECT_EQ(tabs(1, Qt::NoModifier), std::vector<int>{SoundList});
}

// Builds a width×height picture of one colour, four bytes per pixel in blue, green, red, alpha
// order. The flag after the sizes is set when alpha is not 0xff.
IndicatorPicture solidPicture(int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red,
                              std::uint8_t alpha) {
  IndicatorPicture picture{width, height, alpha != 0xff, {}};
  for (int i = 0; i < width * height; ++i) picture.pixels.insert(picture.pixels.end(), {blue, green, red, alpha});
  return picture;
}

TEST_F(ControlsTest, TheIndicatorTakesEachPicturesSizeAndDrawsItOpaque) {
  // Transparent pixels show the colour the file stores for them.
  controls().setControlPicture(BeatIndicator, std::make_shared<const IndicatorPicture>(solidPicture(20, 48, 0, 0, 255, 0)));
  // The indicator takes the picture's 20×48 size at its fixed corner (15, 246). The window is 280
  // high, so only rows 246 to 279 show, 34 rows in all.
  EXPECT_EQ(widget(BeatIndicator)->geometry(), QRect(15, 246, 20, 48));
  const QImage shown = program.window().grab().toImage();
  EXPECT_EQ(shown.pixelColor(20, 250), QColor(255, 0, 0));
  EXPECT_EQ(shown.pixelColor(20, 279), QColor(255, 0, 0)) << "the 34th row is the last inside the window";

  // A null picture leaves the size as it was and draws nothing, so the window's own background
  // shows through.
  controls().setControlPicture(BeatIndicator, nullptr);
  EXPECT_EQ(widget(BeatIndicator)->size(), QSize(20, 48)) << "no picture keeps the size";
  const QImage blank = program.window().grab().toImage();
  EXPECT_EQ(blank.pixelColor(20, 250), program.window().palette().color(QPalette::Window));
}

TEST_F(ControlsTest, SettingTheSamePictureTwiceRepaintsTwiceAtOnce) {
  // The counter counts paint events on the indicator while it is installed; removing it before the
  // check keeps later paints out of the count.
  testing::PaintCounter counter;
  widget(BeatIndicator)->installEventFilter(&counter);
  // Showing the same slot again is not skipped: each call paints before it returns, so two calls
  // give two paints with no pass in between.
  controls().showIndicatorImage(kSpeakerOffSlot);
  controls().showIndicatorImage(kSpeakerOffSlot);
  widget(BeatIndicator)->removeEventFilter(&counter);
  EXPECT_EQ(counter.paints, 2) << "each call repaints inside the call";
}

// Black and red on the desktop's light face colour. Black would not read on a dark palette:
// there the link takes the palette's text colour, and a red light enough to read.
TEST_F(ControlsTest, TheLinkTurnsRedUnderThePointerAndIsAlwaysUnderlined) {
  auto* link = static_cast<Hyperlink*>(widget(WebsiteLink));
  // The link shows a pointing-hand cursor and never takes focus, which is why the tab order passes
  // over it.
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(link->focusPolicy(), Qt::NoFocus);
  // The underline's colour is sampled at the font's height from the top of the link, two pixels in
  // from the left.
  const int underlineRow = QFontMetrics(link->font()).height();
  const auto underlineColour = [&] { return link->grab().toImage().pixelColor(2, underlineRow); };

  // The dark palette starts as a copy of the window's own and swaps only the background and text
  // colours.
  QPalette dark = program.window().palette();
  dark.setColor(QPalette::Window, QColor(45, 45, 45));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  const struct {
    const char* what;
    QPalette palette;
    QColor rest, hover;
  } palettes[] = {
      {"the desktop's light palette", program.window().palette(), QColor(0, 0, 0), QColor(255, 0, 0)},
      {"a dark palette", dark, QColor(230, 230, 230), QColor(255, 110, 110)},
  };
  for (const auto& p : palettes) {
    SCOPED_TRACE(p.what);
    program.window().setPalette(p.palette);
    // The pointer starts on the Start/Stop button, away from the link, so the link begins each
    // round at rest.
    QTest::mouseMove(windowHandle(), centreOf(StartStopButton));
    runPasses(2);
    EXPECT_FALSE(link->isHovered());
    EXPECT_EQ(underlineColour(), p.rest);

    // (5, 5) lies outside every control in kTable, so the pointer then enters the link afresh from
    // bare window.
    QTest::mouseMove(windowHandle(), QPoint(5, 5));
    runPasses(2);
    QTest::mouseMove(windowHandle(), centreOf(WebsiteLink));
    runPasses(2);
    EXPECT_TRUE(link->isHovered());
    EXPECT_EQ(underlineColour(), p.hover);

    QTest::mouseMove(windowHandle(), centreOf(StartStopButton));
    runPasses(2);
    EXPECT_FALSE(link->isHovered());
    EXPECT_EQ(underlineColour(), p.rest);
  }
}

}  // namespace
}  // namespace tickwell
