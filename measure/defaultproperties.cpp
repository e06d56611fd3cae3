/*
 * Builds the list of default pens and repairs single pens; both take a missing colour from
 * defaultShapeColor.
 */
#include "measure/defaultproperties.h"

#include "base/shapecolors.h"
#include "measure/measuretypes.h"

QList<DefaultProperty> builtInDefaultProperties()
{
    QList<DefaultProperty> list;
    // Pens are appended in enum order, so a pen's index is its type less eShapeRect.
    for (int type = eShapeRect; type <= eShapeCalibration; ++type) {
        DefaultProperty p;
        p.color = defaultShapeColor(type);
        list.append(p);
    }
    return list;
}

DefaultProperty checkedDefaultProperty(const DefaultProperty& pen, int type)
{
    DefaultProperty p = pen;
    // A width of 12 becomes 8, and -3 becomes 0.
    p.width = qBound(0, p.width, 8);
    if (p.style < ePenSolid || p.style > ePenDashDotDot)
        p.style = ePenSolid;
    if (!p.color.isValid())
        p.color = defaultShapeColor(type);
    if (!p.color.isValid())
        p.color = QColor(Qt::red);
    return p;
}
