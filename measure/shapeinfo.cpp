#include "measure/shapeinfo.h"

#include "measure/kvmeasurehost.h"
#include "measure/kvshape.h"

ShapeInfo fillShapeInfo(const KvShape* shape, int row)
{
    ShapeInfo info;
    info.row = row;
    if (!shape)
        return info;
    const double f = KvMeasureHost::unitFactor();
    info.type = shape->type();
    info.name = shape->name();
    info.visible = shape->isVisible();
    info.locked = shape->isLocked();
    info.penWidth = shape->penWidth();
    info.penStyle = shape->penStyle();
    info.penColor = shape->penColor();
    info.labelSupported = shape->supportedItems();
    info.labelShown = shape->shownItems();
    info.text = shape->text();
    info.center = shape->center() * f;
    info.start = shape->startPoint() * f;
    info.end = shape->endPoint() * f;
    info.length = shape->length() * f;
    info.angle = shape->angle();
    info.diameter = shape->diameter() * f;
    info.perimeter = shape->perimeter() * f;
    info.area = shape->area() * f * f;
    info.distance = shape->distance() * f;
    info.width = shape->height() * f;
    return info;
}
