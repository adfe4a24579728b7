#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QWheelEvent>

#include "app/product.h"
#include "program_fixture.h"

namespace tickwell {
namespace {

using AccessibilityTest = testing::ProgramFixture;

struct Expected {
  int id;
  QAccessible::Role role;
  const char* name;
  const char* descriptionStart;  // empty: none asked for
};

// What a screen reader is told of each control. (A list's label names it and is tied to it as
// the "labelled by" relation; its current item is its value.)
const Expected kTable[] = {
    {TempoFrame, QAccessible::Grouping, "BPM Control", ""},
    {TempoDisplay, QAccessible::EditableText, "Tempo, beats per minute", ""},
    {TempoSlider, QAccessible::Slider, "Tempo", "Beats per minute, 40 to 250"},
    {OptionsFrame, QAccessible::Grouping, "Options", ""},
    {AccentCheck, QAccessible::CheckBox, "Accent first beat of bar (downbeat)", ""},
    {BeatsList, QAccessible::ComboBox, "Number of beats in bar", ""},
    {SoundList, QAccessible::ComboBox, "Metronome click sound", ""},
    {StartStopButton, QAccessible::Button, "Start", "Starts or stops"},
    {MinusTenButton, QAccessible::Button, "-10", "Slows the tempo by 10"},
    {MinusFiveButton, QAccessible::Button, "-5", "Slows the tempo by 5"},
    {PlusFiveButton, QAccessible::Button, "+5", "Speeds the tempo up by 5"},
    {PlusTenButton, QAccessible::Button, "+10", "Speeds the tempo up by 10"},
    {BeatIndicator, QAccessible::Graphic, "Beat indicator", "Shows the speaker"},
    {WebsiteLink, QAccessible::Link, "Visit Website", "Opens the home page"},
};

QAccessibleInterface* accessible(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

TEST_F(AccessibilityTest, EveryControlHasItsRoleNameAndDescription) {
  for (const Expected& e : kTable) {
    SCOPED_TRACE(e.name);
    QAccessibleInterface* control = accessible(widget(e.id));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->role(), e.role);
    EXPECT_EQ(control->text(QAccessible::Name), QString::fromUtf8(e.name));
    const QString description = control->text(QAccessible::Description);
    const QString wanted = QString::fromUtf8(e.descriptionStart);
    EXPECT_TRUE(wanted.isEmpty() || description.startsWith(wanted)) << description.toStdString();
  }
  for (const auto& [list, label] : {std::pair{BeatsList, BeatsLabel}, std::pair{SoundList, SoundLabel}}) {
    const auto labels = accessible(widget(list))->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front().first->object(), widget(label)) << "the list is labelled by its label";
  }
  QAccessibleInterface* window = accessible(&program.window());
  EXPECT_EQ(window->role(), QAccessible::Window) << "a frame to AT-SPI, not a filler";
  EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Tickwell V1.0"));
}

TEST_F(AccessibilityTest, TheLinksPressActionOpensTheHomePageWithoutTakingTheFocus) {
  QAccessibleInterface* link = accessible(widget(WebsiteLink));
  ASSERT_NE(link->actionInterface(), nullptr);
  EXPECT_EQ(link->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
  EXPECT_FALSE(link->state().focusable);
  link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  runPasses(2);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened.front(), QUrl(QString::fromLatin1(kHomePageAddress)));
  EXPECT_FALSE(widget(WebsiteLink)->hasFocus());
}

// The tempo after a step and the new running state show in controls without the focus, which a
// screen reader does not read: they are announced.
TEST_F(AccessibilityTest, StepsAndStartStopAreAnnounced) {
  QAccessibleInterface* announcer = accessible(const_cast<Announcer*>(&program.announcer()));
  EXPECT_EQ(announcer->role(), QAccessible::Notification);
  const struct {
    int id;
    const char* heard;
  } steps[] = {
      {PlusTenButton, "Tempo 130 beats per minute"},
      {MinusFiveButton, "Tempo 125 beats per minute"},
      {StartStopButton, "Started"},
      {StartStopButton, "Stopped"},
  };
  for (const auto& step : steps) {
    click(step.id);
    EXPECT_EQ(program.announcer().lastMessage(), QString::fromUtf8(step.heard));
  }
  click(TempoSlider);  // the slider speaks for itself as it moves
  EXPECT_EQ(program.announcer().lastMessage(), QStringLiteral("Stopped"));
}

// The text a reader gets from a control: all of it, the run of attributes at each offset, the
// selections.
struct TextSeen {
  QString text;
  bool oneRunOverAll = true;
  int selections = 0;
};

TextSeen textOf(QWidget* control) {
  QAccessibleTextInterface* text = accessible(control)->textInterface();
  if (!text) return {QStringLiteral("(no text interface)"), false, 0};
  TextSeen seen{text->text(0, text->characterCount()), true, text->selectionCount()};
  for (int offset = 0; offset < text->characterCount(); ++offset) {
    int start = -1;
    int end = -1;
    text->attributes(offset, &start, &end);
    seen.oneRunOverAll = seen.oneRunOverAll && start == 0 && end == text->characterCount();
  }
  return seen;
}

// Orca reads a list's current item as its text (a list without children) and speaks a change of
// a closed list only when it is announced.
TEST_F(AccessibilityTest, AListSaysItsCurrentItemAndAClosedListsChangeIsAnnounced) {
  const struct {
    int id;
    const char* before;
    const char* after;
    const char* heard;
  } lists[] = {
      {BeatsList, "4", "5", "Number of beats in bar, 5"},
      {SoundList, "Real Metronome", "Stick Click", "Metronome click sound, Stick Click"},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.before);
    QAccessibleInterface* control = accessible(widget(list.id));
    EXPECT_EQ(control->childCount(), 0);
    EXPECT_EQ(control->text(QAccessible::Value), QString::fromUtf8(list.before));
    EXPECT_EQ(textOf(widget(list.id)).text, QString::fromUtf8(list.before));
    EXPECT_TRUE(control->state().expandable);
    widget(list.id)->setFocus();
    key(Qt::Key_Down);
    EXPECT_EQ(control->text(QAccessible::Value), QString::fromUtf8(list.after));
    const TextSeen seen = textOf(widget(list.id));
    EXPECT_EQ(seen.text, QString::fromUtf8(list.after));
    EXPECT_TRUE(seen.oneRunOverAll);
    EXPECT_EQ(seen.selections, 0);
    EXPECT_EQ(program.announcer().lastMessage(), QString::fromUtf8(list.heard));
  }
  // The wheel turned up over the closed list: back to the first item.
  QWidget* beats = widget(BeatsList);
  const QPointF at = QRectF(beats->rect()).center();
  QWheelEvent wheel(at, beats->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(beats, &wheel);
  EXPECT_EQ(program.announcer().lastMessage(), QStringLiteral("Number of beats in bar, 4"));
}

// An open list's items speak for themselves: a choice made in it is not announced again.
TEST_F(AccessibilityTest, AChoiceInTheOpenListIsNotAnnounced) {
  auto* list = static_cast<QComboBox*>(widget(BeatsList));
  QAccessibleInterface* control = accessible(list);
  list->setFocus();
  control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list->view()->window()));
  EXPECT_TRUE(control->state().expanded);
  QTest::keyClick(list->view(), Qt::Key_Down);
  QTest::keyClick(list->view(), Qt::Key_Return);
  runPasses(4);
  EXPECT_FALSE(control->state().expanded);
  EXPECT_EQ(control->text(QAccessible::Value), QStringLiteral("5"));
  EXPECT_EQ(program.announcer().lastMessage(), QString());
}

// Focus by Tab selects the display's text, as a line edit's is; a reader is told the number
// once, whole, and nothing of a selection.
TEST_F(AccessibilityTest, TheTempoDisplayGivesItsNumberWholeAndNoSelection) {
  widget(TempoDisplay)->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(static_cast<QLineEdit*>(widget(TempoDisplay))->hasSelectedText());
  for (const int tempo : {120, 250, 40}) {
    static_cast<QSlider*>(widget(TempoSlider))->setValue(tempo);  // as a drag does
    runPasses(2);
    const TextSeen seen = textOf(widget(TempoDisplay));
    EXPECT_EQ(seen.text, QString::number(tempo));
    EXPECT_TRUE(seen.oneRunOverAll) << tempo;
    EXPECT_EQ(seen.selections, 0);
  }
  EXPECT_TRUE(accessible(widget(TempoDisplay))->state().readOnly);
}

// The announcer shows to assistive technology while it speaks and leaves no stale line behind;
// on screen the window is the same throughout.
TEST_F(AccessibilityTest, TheAnnouncerShowsOnlyWhileItSpeaksAndNeverOnScreen) {
  auto& announcer = const_cast<Announcer&>(program.announcer());
  EXPECT_TRUE(announcer.isHidden());
  const QImage before = program.window().grab().toImage();
  announcer.announce(QStringLiteral("Started"));
  EXPECT_FALSE(announcer.isHidden());
  EXPECT_EQ(program.window().grab().toImage(), before);
  EXPECT_TRUE(QTest::qWaitFor([&] { return announcer.isHidden(); }, 5000)) << "gone after speaking";
  announcer.announce(QStringLiteral("Stopped"));
  EXPECT_FALSE(announcer.isHidden()) << "back for the next message";
}

}  // namespace
}  // namespace tickwell
