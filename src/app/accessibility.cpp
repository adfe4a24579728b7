#include "app/accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QLabel>

#include "app/announcer.h"
#include "app/choice_list.h"
#include "app/controls.h"
#include "app/group_frame.h"
#include "app/hyperlink.h"
#include "app/indicator_view.h"
#include "app/main_window.h"
#include "app/readout.h"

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

// A widget whose text is one value, read whole: one run of attributes over all of it (Qt's line
// edit reports a run per character, empty ones, and Orca then drops the last digit) and no
// selection (a value is not something the user is editing).
class AccessibleValueText : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  AccessibleValueText(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int startOffset, int endOffset) const override {
    return value().mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return static_cast<int>(value().size()); }
  QRect characterRect(int) const override { return rect(); }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
  }

  using QAccessibleWidget::text;

 protected:
  virtual QString value() const = 0;
};

// A list says its current item: as its text, where Orca reads a closed list's item when the
// list has no children, and as its value. Its label names it (the buddy) and labels it (the
// relation). It has no children: Qt 6.4 offers its popup's items with no selection a reader
// can use, and Orca then reads nothing.
class AccessibleList final : public AccessibleValueText {
 public:
  explicit AccessibleList(ChoiceList* list) : AccessibleValueText(list, QAccessible::ComboBox) {}
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Value ? value() : QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = list()->view()->isVisible();
    return s;
  }
  QStringList actionNames() const override {
    return QStringList{pressAction(), showMenuAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == pressAction() || action == showMenuAction()) {
      list()->showPopup();
    } else {
      QAccessibleWidget::doAction(action);
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  ChoiceList* list() const { return static_cast<ChoiceList*>(widget()); }
  QString value() const override { return list()->currentText(); }
};

// The read-only line with the tempo, spoken as its name and its number, once.
class AccessibleReadout final : public AccessibleValueText {
 public:
  explicit AccessibleReadout(Readout* readout) : AccessibleValueText(readout, QAccessible::EditableText) {}
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    return s;
  }

 private:
  QString value() const override { return static_cast<Readout*>(widget())->text(); }
};

QAccessibleInterface* interfaceFor(const QString&, QObject* object) {
  if (auto* list = qobject_cast<ChoiceList*>(object)) return new AccessibleList(list);
  if (auto* readout = qobject_cast<Readout*>(object)) return new AccessibleReadout(readout);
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

// Each list's label, beside it.
constexpr std::pair<int, int> kListLabels[] = {{BeatsLabel, BeatsList}, {SoundLabel, SoundList}};

}  // namespace

void installAccessibleInterfaces() { QAccessible::installFactory(interfaceFor); }

void describeControls(Controls& controls) {
  for (const Description& d : kDescriptions) {
    QWidget* control = controls.widget(d.id);
    if (!control) continue;
    if (*d.name) control->setAccessibleName(QString::fromUtf8(d.name));
    if (*d.description) control->setAccessibleDescription(QString::fromUtf8(d.description));
  }
  // A label that is a list's buddy names it and labels it for assistive technology.
  for (const auto& [label, list] : kListLabels) {
    auto* caption = qobject_cast<QLabel*>(controls.widget(label));
    if (caption && controls.widget(list)) caption->setBuddy(controls.widget(list));
  }
}

void followListChanges(Controls& controls, const std::function<void(const QString&)>& announce) {
  for (const auto& [label, id] : kListLabels) {
    auto* caption = qobject_cast<QLabel*>(controls.widget(label));
    auto* list = qobject_cast<ChoiceList*>(controls.widget(id));
    if (!caption || !list) continue;
    // The list's text is its current item; Qt tells only of a new name, which is the label.
    QObject::connect(list, &QComboBox::currentTextChanged, list, [list, shown = list->currentText()](const QString& text) mutable {
      QAccessibleTextUpdateEvent changed(list, 0, shown, text);
      QAccessible::updateAccessibility(&changed);
      shown = text;
    });
    // Orca takes a combo box's own change events for noise.
    QObject::connect(list, &ChoiceList::changedWhileClosed, list, [caption, list, announce] {
      announce(caption->text() + QStringLiteral(", ") + list->currentText());
    });
  }
}

}  // namespace tickwell
