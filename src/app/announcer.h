#pragma once

#include <QWidget>

namespace tickwell {

// Tells a screen reader what changed where the change itself shows in controls without the
// focus (the tempo after a step button) or in an event Qt 6.4 sends malformed (a button's new
// caption). It draws nothing and takes no input: the window looks the same with it.
class Announcer final : public QWidget {
  Q_OBJECT

 public:
  explicit Announcer(QWidget* parent);

  void announce(const QString& message);
  QString lastMessage() const { return accessibleName(); }
};

}  // namespace tickwell
