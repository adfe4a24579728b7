#pragma once

#include <QComboBox>

namespace tickwell {

// A closed list of choices: the bar's length, the click sound. A class of its own so that
// assistive technology meets the program's interface for it, which says the current item (Qt's
// own on Linux leaves it unsaid), and so that a change made on the closed list is told apart
// from one made in its open popup, whose items a screen reader speaks itself.
class ChoiceList final : public QComboBox {
  Q_OBJECT

 public:
  using QComboBox::QComboBox;

 signals:
  // The current item changed by a key or the wheel on the closed list.
  void changedWhileClosed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
};

}  // namespace tickwell
