/*
 * Measures two concentric circles given by a shared centre and one rim point each. The first
 * circle is drawn, added to the hit region and measured from two points on; the second circle, the
 * label, the ring width and the area need the third. Either rim point may be the outer one, so
 * code that compares the circles must not rely on their order.
 */
#include "measure/kvannulus.h"

#include <QPainter>
#include <cmath>

#include "measure/shapegeometry.h"

namespace G = ShapeGeometry;

KvAnnulus::KvAnnulus()
    : KvShape(eShapeAnnulus)
{
    m_supportedItems = eLabelDiameter;
    m_shownItems = eLabelDiameter;
}

bool KvAnnulus::hitTest(const QPointF& p)
{
    return m_points.size() >= 3 && KvShape::hitTest(p);
}

// The square of the larger circle (of circle 1 while it is drawn).
QRectF KvAnnulus::boundingRect() const
{
    if (m_points.size() < 2 || m_points.size() > 3)
        return QRectF(0, 0, 0, 0);
    double r = G::distance(m_points[0], m_points[1]);
    // The third point may lie inside or outside the first circle, so the larger radius decides.
    if (complete())
        r = std::max(r, G::distance(m_points[0], m_points[2]));
    return G::circleSquare(m_points[0], r);
}

// d2 on line 0, d1 above it.
QList<QPair<int, int>> KvAnnulus::labelLines() const
{
    QList<QPair<int, int>> lines;
    if (m_shownItems & eLabelDiameter)
        lines << qMakePair(int(eLineDiameter), 2) << qMakePair(int(eLineDiameter), 1);
    return lines;
}

QRectF KvAnnulus::labelRect() const
{
    return complete() ? labelLinesRect(labelLines()) : QRectF();
}

QPointF KvAnnulus::labelAnchor() const
{
    return complete() ? m_points[0] : QPointF(0, 0);
}

// Adds one ring for each circle, not the surface between them.
KvHitArea KvAnnulus::hitRegion(int t) const
{
    KvHitArea area;
    if (m_points.size() >= 2)
        area += ellipseRing(G::circleSquare(m_points[0], G::distance(m_points[0], m_points[1])), t);
    if (complete())
        area += ellipseRing(G::circleSquare(m_points[0], G::distance(m_points[0], m_points[2])), t);
    return area;
}

double KvAnnulus::diameter() const
{
    return m_points.size() >= 2 ? 2 * G::distance(m_points[0], m_points[1]) : -1;
}

double KvAnnulus::diameter2() const
{
    return m_points.size() >= 3 ? 2 * G::distance(m_points[0], m_points[2]) : -1;
}

double KvAnnulus::area() const
{
    // Checked first because a missing diameter is -1, which would otherwise be halved and squared
    // like a real radius.
    if (m_points.size() < 3)
        return -1;
    const double r1 = diameter() / 2, r2 = diameter2() / 2;
    // Radii 5 and 3 give 25 pi - 9 pi, about 50.3, in either order.
    return std::abs(G::kPi * r1 * r1 - G::kPi * r2 * r2);
}

double KvAnnulus::distance() const
{
    return m_points.size() >= 3 ? std::abs(diameter() / 2 - diameter2() / 2) : -1;
}

void KvAnnulus::paint(QPainter* painter)
{
    if (m_points.size() < 2)
        return;
    drawEllipseOutline(painter, G::circleSquare(m_points[0], G::distance(m_points[0], m_points[1])));
    if (!complete())
        return;
    drawEllipseOutline(painter, G::circleSquare(m_points[0], G::distance(m_points[0], m_points[2])));
    paintLabelLines(painter, labelLines());
}
