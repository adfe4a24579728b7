#include "app/accessibility.h"

#include <QAccessibleWidget>
#include <QLabel>

#include "app/announcer.h"
#include "app/controls.h"
#include "app/group_frame.h"
#include "app/hyperlink.h"
#include "app/indicator_view.h"
#include "app/main_window.h"

namespace tickwell {

namespace {

class AccessibleFrame final : public QAccessibleWidget {
 public:
  explicit AccessibleFrame(GroupFrame* frame) : QAccessibleWidget(frame, QAccessible::Grouping) {}
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? static_cast<GroupFrame*>(widget())->caption() : QAccessibleWidget::text(t);
  }
};

// Its text is its name and pressing it opens the home page as a click does; it stays out of the
// keyboard's way, as the link always has.
class AccessibleLink final : public QAccessibleWidget {
 public:
  explicit AccessibleLink(Hyperlink* link) : QAccessibleWidget(link, QAccessible::Link) {}
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? link()->text() : QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.linked = true;
    s.focusable = false;
    return s;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (action == pressAction()) link()->activate();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  Hyperlink* link() const { return static_cast<Hyperlink*>(widget()); }
};

QAccessibleInterface* interfaceFor(const QString&, QObject* object) {
  if (auto* link = qobject_cast<Hyperlink*>(object)) return new AccessibleLink(link);
  if (auto* frame = qobject_cast<GroupFrame*>(object)) return new AccessibleFrame(frame);
  if (auto* view = qobject_cast<IndicatorView*>(object)) return new QAccessibleWidget(view, QAccessible::Graphic);
  if (auto* announcer = qobject_cast<Announcer*>(object)) {
    return new QAccessibleWidget(announcer, QAccessible::Notification);
  }
  if (auto* window = qobject_cast<MainWindow*>(object)) return new QAccessibleWidget(window, QAccessible::Window);
  return nullptr;
}

struct Description {
  int id;
  const char* name;  // empty: the caption or the label names it
  const char* description;
};

const Description kDescriptions[] = {
    {TempoDisplay, "Tempo, beats per minute", ""},
    {TempoSlider, "Tempo", "Beats per minute, 40 to 250"},
    {StartStopButton, "", "Starts or stops the click"},
    {MinusTenButton, "", "Slows the tempo by 10 beats per minute"},
    {MinusFiveButton, "", "Slows the tempo by 5 beats per minute"},
    {PlusFiveButton, "", "Speeds the tempo up by 5 beats per minute"},
    {PlusTenButton, "", "Speeds the tempo up by 10 beats per minute"},
    {BeatIndicator, "Beat indicator", "Shows the speaker sounding for the first half of every beat"},
    {WebsiteLink, "", "Opens the home page in the web browser"},
};

}  // namespace

void installAccessibleInterfaces() { QAccessible::installFactory(interfaceFor); }

void describeControls(Controls& controls) {
  for (const Description& d : kDescriptions) {
    QWidget* control = controls.widget(d.id);
    if (!control) continue;
    if (*d.name) control->setAccessibleName(QString::fromUtf8(d.name));
    if (*d.description) control->setAccessibleDescription(QString::fromUtf8(d.description));
  }
  // A label that is a list's buddy labels it for assistive technology (Qt on Linux names a list
  // by its current item); the label's text describes it as well.
  for (const auto& [label, list] : {std::pair{BeatsLabel, BeatsList}, std::pair{SoundLabel, SoundList}}) {
    auto* caption = qobject_cast<QLabel*>(controls.widget(label));
    QWidget* described = controls.widget(list);
    if (!caption || !described) continue;
    caption->setBuddy(described);
    described->setAccessibleDescription(caption->text());
  }
}

}  // namespace tickwell
