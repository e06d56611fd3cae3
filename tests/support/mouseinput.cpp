/*
 * Delivers mouse events synchronously: the widget has handled each one when the call returns, so
 * the event can live on the stack. A release carries no held button, since buttons is the state
 * after the event.
 */
#include "mouseinput.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace kvtest {

void sendMouse(QWidget* w, QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void clickAt(QWidget* w, const QPoint& pos, Qt::MouseButton button)
{
    sendMouse(w, QEvent::MouseButtonPress, pos, button, button);
    sendMouse(w, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

} // namespace kvtest
