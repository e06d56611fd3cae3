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
    info.noValues = 0;
    auto measure = [&info](double answer, double scale, eInfoValue bit) {
        if (!KvShape::isValue(answer)) {
            info.noValues |= bit;
            answer = KvShape::kNoValue;
        }
        return answer * scale;
    };
    info.length = measure(shape->length(), f, eInfoLength);
    info.angle = measure(shape->angle(), 1, eInfoAngle);
    info.diameter = measure(shape->diameter(), f, eInfoDiameter);
    info.perimeter = measure(shape->perimeter(), f, eInfoPerimeter);
    info.area = measure(shape->area(), f * f, eInfoArea);
    info.distance = measure(shape->distance(), f, eInfoDistance);
    info.width = measure(shape->height(), f, eInfoWidth);
    return info;
}
