/*
 * Swaps a button's icon with its state; the constructor calls setState so an icon shows from the
 * start.
 */
#include "measure/lockitem.h"

#include <QIcon>

LockItem::LockItem(QWidget* parent)
    : CButtonItem(parent)
{
    setState(m_state);
}

void LockItem::setState(bool on)
{
    CButtonItem::setState(on);
    setIcon(QIcon(QStringLiteral(":/images/") + QLatin1String(on ? "lock" : "unlock") + QStringLiteral(".png")));
}

#include "moc_lockitem.cpp"
