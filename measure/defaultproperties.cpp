#include "measure/defaultproperties.h"

#include "app/base/shapecolors.h"

QList<DefaultProperty> builtInDefaultProperties()
{
    QList<DefaultProperty> list;
    for (int type = 0; type < 25; ++type) {
        DefaultProperty p;
        p.color = defaultShapeColor(type);
        list.append(p);
    }
    return list;
}

DefaultProperty checkedDefaultProperty(const DefaultProperty& pen, int type)
{
    DefaultProperty p = pen;
    p.width = qBound(0, p.width, 8);
    if (p.style < 0 || p.style > 4)
        p.style = 0;
    if (!p.color.isValid())
        p.color = defaultShapeColor(type);
    if (!p.color.isValid())
        p.color = QColor(Qt::red);
    return p;
}
