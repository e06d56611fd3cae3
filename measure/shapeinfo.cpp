/*
 * Copies a shape into a flat record in the unit in force and compares such records exactly. Each
 * measure passes through one helper that scales it and marks it in noValues when the shape has
 * none, so that readers ask hasValue instead of testing signs.
 */
#include "measure/shapeinfo.h"

#include "measure/kvmeasurehost.h"
#include "measure/kvshape.h"

ShapeInfo fillShapeInfo(const KvShape* shape, int row)
{
    ShapeInfo info;
    info.row = row;
    // A null shape leaves only the row set, and noValues keeps its default of all measures absent.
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
    // Cleared from its all-absent default; the helper below then sets the bit of each missing
    // measure.
    info.noValues = 0;
    // With f = 0.5 a length of 10 becomes 5; a missing one sets bit 0x1 and becomes kNoValue *
    // 0.5.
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
    // An area scales by the factor squared: with f = 0.5, 100 becomes 25.
    info.area = measure(shape->area(), f * f, eInfoArea);
    info.distance = measure(shape->distance(), f, eInfoDistance);
    info.width = measure(shape->height(), f, eInfoWidth);
    return info;
}

bool ShapeInfo::operator==(const ShapeInfo& o) const
{
    // The == of QPointF is fuzzy and would miss tiny differences, so the coordinates are compared
    // directly.
    auto same = [](const QPointF& p, const QPointF& q) { return p.x() == q.x() && p.y() == q.y(); };
    return row == o.row && type == o.type && name == o.name && visible == o.visible && locked == o.locked
        && penWidth == o.penWidth && penStyle == o.penStyle && penColor == o.penColor
        && labelSupported == o.labelSupported && labelShown == o.labelShown && text == o.text
        && text.isNull() == o.text.isNull() && same(center, o.center) && same(start, o.start) && same(end, o.end)
        && length == o.length && angle == o.angle && diameter == o.diameter && perimeter == o.perimeter
        && area == o.area && distance == o.distance && width == o.width && noValues == o.noValues;
}
