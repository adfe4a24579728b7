/*
 * Lets the closed list report a change that a key press or wheel turn made.
 */
#include "app/choice_list.h"

namespace tickwell {

void ChoiceList::keyPressEvent(QKeyEvent* event) {
  const int before = currentIndex();
  // Qt moves the item first; an index left unchanged emits nothing.
  QComboBox::keyPressEvent(event);
  if (currentIndex() != before) emit changedWhileClosed();
}

void ChoiceList::wheelEvent(QWheelEvent* event) {
  const int before = currentIndex();
  QComboBox::wheelEvent(event);
  if (currentIndex() != before) emit changedWhileClosed();
}

}  // namespace tickwell
