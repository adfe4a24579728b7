#include "app/announcer.h"

#include <QAccessible>

namespace tickwell {

namespace {
// Long enough for a screen reader to have read the message; short enough that reviewing the
// window a moment later does not meet it.
constexpr int kShownMs = 1500;
}  // namespace

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // One pixel and no painting: "showing" to assistive technology while it speaks, invisible on
  // screen.
  setGeometry(0, 0, 1, 1);
  hide();
  hideLater_.setSingleShot(true);
  hideLater_.setInterval(kShownMs);
  connect(&hideLater_, &QTimer::timeout, this, &QWidget::hide);
}

void Announcer::announce(const QString& message) {
  setAccessibleName(message);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  QAccessibleAnnouncementEvent event(this, message);
  QAccessible::updateAccessibility(&event);
#else
  // A notification that shows itself is spoken by screen readers (Orca reads its name).
  if (isHidden()) {
    show();
  } else {
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
  }
  hideLater_.start();
#endif
}

}  // namespace tickwell
