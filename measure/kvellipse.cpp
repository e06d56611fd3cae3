/*
 * Derives everything about an ellipse from the upright box between two corner points. Axes,
 * perimeter, area and hit ring all go through box(), and the measurements return -1 until both
 * corners are set.
 */
#include "measure/kvellipse.h"

#include <QPainter>
#include <cmath>

#include "measure/shapegeometry.h"

KvEllipse::KvEllipse()
    : KvShape(eShapeEllipse)
{
    m_supportedItems = eLabelAxes;
    m_shownItems = eLabelAxes;
}

// Normalized because the corners may be given in any order: (50, 20) and (10, 80) make a box 40
// wide and 60 high, so the minor axis is 40 and the major axis 60.
QRectF KvEllipse::box() const
{
    return complete() ? QRectF(m_points[0], m_points[1]).normalized() : QRectF();
}

bool KvEllipse::hitTest(const QPointF& p)
{
    return m_points.size() > 1 && KvShape::hitTest(p);
}

QList<QRectF> KvEllipse::handleRects()
{
    return boxHandleRects();
}

// Minor axis on line 0, major axis above it.
QList<QPair<int, int>> KvEllipse::labelLines() const
{
    QList<QPair<int, int>> lines;
    if (m_shownItems & eLabelAxes)
        lines << qMakePair(int(eLineMinorAxis), 0) << qMakePair(int(eLineMajorAxis), 0);
    return lines;
}

QRectF KvEllipse::labelRect() const
{
    return complete() ? labelLinesRect(labelLines()) : QRectF();
}

QPointF KvEllipse::labelAnchor() const
{
    return complete() ? boxTopMiddle() : QPointF(0, 0);
}

KvHitArea KvEllipse::hitRegion(int t) const
{
    return complete() ? ellipseRing(box(), t) : KvHitArea();
}

double KvEllipse::majorAxis() const
{
    return complete() ? std::max(box().width(), box().height()) : -1;
}

double KvEllipse::minorAxis() const
{
    return complete() ? std::min(box().width(), box().height()) : -1;
}

// Half axes 5 and 3 give h = 0.0625 and a perimeter of about 25.53. Equal half axes give h = 0,
// which leaves the exact circle formula.
double KvEllipse::ellipsePerimeter(double a, double b)
{
    // Also keeps the division by a + b below from dividing by zero.
    if (!(a + b > 0))
        return 0;
    const double h = ((a - b) / (a + b)) * ((a - b) / (a + b));
    return ShapeGeometry::kPi * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
}

// The formula takes half axes, while majorAxis and minorAxis return full ones.
double KvEllipse::perimeter() const
{
    return complete() ? ellipsePerimeter(majorAxis() / 2, minorAxis() / 2) : -1;
}

double KvEllipse::area() const
{
    return complete() ? ShapeGeometry::kPi * (majorAxis() / 2) * (minorAxis() / 2) : -1;
}

void KvEllipse::paint(QPainter* painter)
{
    if (!complete())
        return;
    const QPointF o = paintOffset();
    const QRectF b = box();
    drawEllipseOutline(painter, b);
    if (!(m_shownItems & eLabelAxes))
        return;
    const double xm = b.center().x(), ym = b.center().y();
    setDashed(painter);
    // The axes cross at the centre of the box. Their ends come from the raw corners, since a line
    // may run in either direction.
    painter->drawLine(QPointF(xm, m_points[0].y()) + o, QPointF(xm, m_points[1].y()) + o);
    painter->drawLine(QPointF(m_points[0].x(), ym) + o, QPointF(m_points[1].x(), ym) + o);
    paintLabelLines(painter, labelLines());
}
