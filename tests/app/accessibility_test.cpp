#include <QAccessible>
#include <QAccessibleActionInterface>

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

// What a screen reader is told of each control. (On Linux Qt names a list by its current item
// and ties its label to it as the "labelled by" relation; the label also describes it.)
const Expected kTable[] = {
    {TempoFrame, QAccessible::Grouping, "BPM Control", ""},
    {TempoDisplay, QAccessible::EditableText, "Tempo, beats per minute", ""},
    {TempoSlider, QAccessible::Slider, "Tempo", "Beats per minute, 40 to 250"},
    {OptionsFrame, QAccessible::Grouping, "Options", ""},
    {AccentCheck, QAccessible::CheckBox, "Accent first beat of bar (downbeat)", ""},
    {BeatsList, QAccessible::ComboBox, "4", "Number of beats in bar"},
    {SoundList, QAccessible::ComboBox, "Real Metronome", "Metronome click sound"},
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

TEST_F(AccessibilityTest, TheAnnouncerLeavesTheWindowAsItWas) {
  const QImage with = program.window().grab().toImage();
  const_cast<Announcer&>(program.announcer()).hide();
  EXPECT_EQ(program.window().grab().toImage(), with);
}

}  // namespace
}  // namespace tickwell
