#pragma once

#include <QTimer>
#include <QWidget>

namespace tickwell {

// Tells a screen reader what changed where the change itself shows in controls without the
// focus (the tempo after a step button) or in an event Qt 6.4 sends malformed (a button's new
// caption), or where a screen reader ignores it (a closed list's new item). It draws nothing and
// takes no input: the window looks the same with it. It shows to assistive technology only
// while it speaks, so nothing stale stays behind for a review of the window.
class Announcer final : public QWidget {
  Q_OBJECT

 public:
  explicit Announcer(QWidget* parent);

  void announce(const QString& message);
  QString lastMessage() const { return accessibleName(); }

 private:
  QTimer hideLater_;
};

}  // namespace tickwell
