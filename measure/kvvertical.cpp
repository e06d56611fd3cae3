/*
 * Measures how far a point lies from a base line by dropping a perpendicular onto it. setPoint
 * stores the point and at once recomputes the foot, which label, hit region, distance and painting
 * then read. A point changed in another way needs updateDerivedPoints afterwards, or they work
 * with the old foot.
 */
#include "measure/kvvertical.h"

#include <QPainter>

#include "measure/shapegeometry.h"

namespace G = ShapeGeometry;

KvVertical::KvVertical()
    : KvShape(eShapeVertical)
{
    m_supportedItems = eLabelDistance;
    m_shownItems = eLabelDistance;
}

bool KvVertical::hitTest(const QPointF& p)
{
    return m_points.size() >= 3 && KvShape::hitTest(p);
}

void KvVertical::setPoint(int index, const QPointF& p)
{
    KvShape::setPoint(index, p);
    updateDerivedPoints();
}

void KvVertical::updateDerivedPoints()
{
    m_derivedPoints.clear();
    if (m_points.size() < 3)
        return;
    // For the base (0, 0) to (10, 0) and the point (4, 3) the foot is (4, 0) and the distance 3.
    const QPointF f = G::foot(m_points[2], m_points[0], m_points[1] - m_points[0]);
    m_derivedPoints << f << m_points[2];
}

QRectF KvVertical::labelRect() const
{
    if (!complete() || !(m_shownItems & eLabelDistance))
        return QRectF();
    return labelLineRect(labelLine(eLineDistance, 0), 0);
}

QPointF KvVertical::labelAnchor() const
{
    return complete() ? G::midpoint(m_points[2], m_derivedPoints[0]) : QPointF(0, 0);
}

KvHitArea KvVertical::hitRegion(int t) const
{
    KvHitArea area;
    if (m_points.size() >= 2)
        area += lineBand(m_points[0], m_points[1], t);
    if (complete())
        area += lineBand(m_derivedPoints[0], m_points[2], t);
    return area;
}

double KvVertical::distance() const
{
    // -1 means no value yet.
    return complete() ? G::distance(m_derivedPoints[0], m_points[2]) : -1;
}

void KvVertical::paint(QPainter* painter)
{
    if (m_points.size() < 2)
        return;
    const QPointF o = paintOffset();
    painter->drawLine(m_points[0] + o, m_points[1] + o);
    if (!complete())
        return;
    const QPointF f = m_derivedPoints[0];
    painter->drawLine(m_points[2] + o, f + o);
    painter->save();
    setDashed(painter);
    // The foot may fall outside the base segment: a point (14, 3) over a base from (0, 0) to (10,
    // 0) has its foot at (14, 0). The dashed line joins it to the base.
    drawClippedLine(painter, f, m_points[0]);
    painter->restore();
    if (m_shownItems & eLabelDistance)
        paintLabelLines(painter, {qMakePair(int(eLineDistance), 0)});
}
