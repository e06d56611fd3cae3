#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

class KvShape;

// One shape as the results table, the property dialog and the CSV export
// see it. Positions and measures are in the unit in force (factor f: 1
// without a calibration); -1 measures mean "not applicable" and are scaled
// like any value.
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
};

// Fills the record from a shape at a list row, with the factor in force.
ShapeInfo fillShapeInfo(const KvShape* shape, int row);
