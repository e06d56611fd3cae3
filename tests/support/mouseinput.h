#pragma once
// Mouse events sent straight to a widget, with the button state a real
// mouse gives (QTest's own moves carry no held button).
#include <QEvent>
#include <QPoint>

class QWidget;

namespace kvtest {

void sendMouse(QWidget* w, QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons buttons);
// A press and a release of the button at pos.
void clickAt(QWidget* w, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton);

} // namespace kvtest
