#include "panels/kvtoolbutton.h"

#include <QToolBar>

KvToolButton::KvToolButton(const QIcon& icon, const QString& text, QToolBar* parent)
    : QToolButton(parent)
    , m_icon(icon)
{
    // As wide as the header allows, never narrower than icon and title:
    // a fixed width would overflow a narrow dock.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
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
