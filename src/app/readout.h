#pragma once

#include <QLineEdit>

namespace tickwell {

// A read-only line that shows a value (the tempo). A class of its own so that assistive
// technology meets the program's interface for it, which reads the value whole and once.
class Readout final : public QLineEdit {
  Q_OBJECT

 public:
  explicit Readout(QWidget* parent) : QLineEdit(parent) { setReadOnly(true); }
};

}  // namespace tickwell
