#include "panels/kvtoolbutton.h"

#include <QToolBar>

KvToolButton::KvToolButton(const QIcon& icon, const QString& text, QToolBar* parent)
    : QToolButton(parent)
    , m_icon(icon)
{
    setFixedWidth(300);
    setIcon(icon);
    setText(text);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setEnabled(false);
}

void KvToolButton::setCheckedIcon(bool compact)
{
    setIcon(compact ? QIcon() : m_icon);
}
