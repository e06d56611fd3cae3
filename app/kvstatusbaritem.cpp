/*
 * Shows a padded status text, toggling visibility with each text change and turning double clicks
 * into a signal.
 */
#include "app/kvstatusbaritem.h"

#include <QMouseEvent>

KvStatusBarItem::KvStatusBarItem(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    setContentsMargins(10, 0, 10, 0);
    // Called here so that an empty initial text starts hidden.
    setText(text);
}

void KvStatusBarItem::setText(const QString& text)
{
    setHidden(text.isEmpty());
    QLabel::setText(text);
    repaint();
}

void KvStatusBarItem::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit itemDoubleClicked();
    event->accept();
}
