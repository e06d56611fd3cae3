/*
 * Lists five line pictures in ePenStyle order, so an entry's index equals its style number;
 * inserting one before the end would shift the later styles.
 */
#include "measure/penstyleitem.h"

#include <QIcon>

PenStyleItem::PenStyleItem(QWidget* parent)
    : QComboBox(parent)
{
    setIconSize(QSize(64, 16));
    for (const char* name : { "line_solid", "line_dashed", "line_dotted", "line_dash_dot", "line_dash_dot_dot" })
        addItem(QIcon(QStringLiteral(":/images/") + QLatin1String(name) + QStringLiteral(".png")), QString());
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { emit penStyleDidChange(); });
}

#include "moc_penstyleitem.cpp"
