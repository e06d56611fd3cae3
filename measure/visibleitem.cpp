/*
 * Swaps the icon of a results-table toggle whenever its state is set.
 */
#include "measure/visibleitem.h"

#include <QIcon>

VisibleItem::VisibleItem(QWidget* parent)
    : CButtonItem(parent)
{
    // Gives the button its first icon, matching the inherited starting state.
    setState(m_state);
}

void VisibleItem::setState(bool on)
{
    CButtonItem::setState(on);
    setIcon(QIcon(QStringLiteral(":/images/") + QLatin1String(on ? "visible" : "unvisible") + QStringLiteral(".png")));
}

#include "moc_visibleitem.cpp"
