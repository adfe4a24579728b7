#include "app/announcer.h"

#include <QAccessible>

namespace tickwell {

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // One pixel and no painting: "showing" to assistive technology, invisible on screen.
  setGeometry(0, 0, 1, 1);
  show();
}

void Announcer::announce(const QString& message) {
  setAccessibleName(message);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  QAccessibleAnnouncementEvent event(this, message);
  QAccessible::updateAccessibility(&event);
#else
  // A notification that shows itself is spoken by screen readers (Orca reads its name).
  QAccessibleEvent shown(this, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
#endif
}

}  // namespace tickwell
