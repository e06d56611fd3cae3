#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

class KvShape;

// The measured values of a record, as bits of ShapeInfo::noValues.
enum eInfoValue {
    eInfoLength = 0x1,
    eInfoAngle = 0x2,
    eInfoDiameter = 0x4,
    eInfoPerimeter = 0x8,
    eInfoArea = 0x10,
    eInfoDistance = 0x20,
    eInfoWidth = 0x40,
    eInfoAllValues = 0x7F
};

// One shape as the results table, the property dialog and the CSV export
// see it. Positions and measures are in the unit in force (factor f: 1
// without a calibration). A measure that does not apply to the shape is
// marked in noValues and holds -1, scaled like any value (so it stays below
// 0 for the CSV); every unmarked value is one, whatever its sign.
struct ShapeInfo
{
    int row = -1;
    int type = 0;
    QString name;
    bool visible = true;
    bool locked = false;
    int penWidth = 0;
    int penStyle = 0;
    QColor penColor;
    int labelSupported = 0;
    int labelShown = 0;
    QString text;
    QPointF center;
    QPointF start;
    QPointF end;
    double length = -1;
    double angle = -1;
    double diameter = -1;
    double perimeter = -1;
    double area = -1;
    double distance = -1;
    double width = -1;
    // eInfoValue bits of the measures that do not apply; a new record has
    // none of its values.
    int noValues = eInfoAllValues;

    bool hasValue(eInfoValue value) const { return !(noValues & value); }
    // Every field the same, exactly (a null text differs from an empty one).
    bool operator==(const ShapeInfo& other) const;
    bool operator!=(const ShapeInfo& other) const { return !(*this == other); }
};

// Fills the record from a shape at a list row, with the factor in force.
ShapeInfo fillShapeInfo(const KvShape* shape, int row);
