/*
 * Measures the distance between two parallel lines set by four points. Each setPoint call ends by
 * rebuilding the derived points M and N, and the distance, label and dashed connecting lines are
 * all taken from these two. Until four points exist the derived list stays empty, so complete() is
 * false and just the first line is drawn.
 */
#include "measure/kvparallel.h"

#include <QPainter>

#include "measure/shapegeometry.h"

namespace G = ShapeGeometry;

KvParallel::KvParallel()
    : KvShape(eShapeParallel)
{
    m_supportedItems = eLabelDistance;
    m_shownItems = eLabelDistance;
}

bool KvParallel::hitTest(const QPointF& p)
{
    return m_points.size() >= 4 && KvShape::hitTest(p);
}

// Point 3 stays on the parallel through point 2; once complete, every
// point but 3 slides along its own line, so direction and spacing of the
// two lines never change.
void KvParallel::setPoint(int index, const QPointF& p)
{
    const int n = m_points.size();
    if (index < 0 || index > n)
        return;
    // Taken before any point moves, so the slide follows the old direction of the first line.
    const QPointF dir = point(1) - point(0);
    // With points (0,0), (10,0) and (0,5), a fourth point placed at (8,9) lands on (8,5).
    if (index == 3 && n >= 3)
        KvShape::setPoint(3, G::foot(p, m_points[2], dir));
    else if (index >= 0 && index <= 2 && n == 4)
        m_points[index] = G::foot(p, m_points[index], dir);
    else
        KvShape::setPoint(index, p);
    updateDerivedPoints();
}

void KvParallel::updateDerivedPoints()
{
    // Clearing first keeps complete() from accepting stale derived points when there are too few
    // control points.
    m_derivedPoints.clear();
    if (m_points.size() < 4)
        return;
    const QPointF m = G::midpoint(m_points[0], m_points[1]);
    // For (0,0), (10,0), (0,5), (8,5) this gives M = (5,0) and N = (5,5), so distance() returns 5.
    m_derivedPoints << m << G::foot(m, m_points[2], m_points[1] - m_points[0]);
}

QRectF KvParallel::labelRect() const
{
    if (!complete() || !(m_shownItems & eLabelDistance))
        return QRectF();
    return labelLineRect(labelLine(eLineDistance, 0), 0);
}

QPointF KvParallel::labelAnchor() const
{
    return complete() ? G::midpoint(m_derivedPoints[0], m_derivedPoints[1]) : QPointF(0, 0);
}

KvHitArea KvParallel::hitRegion(int t) const
{
    KvHitArea area;
    if (m_points.size() >= 2)
        area += lineBand(m_points[0], m_points[1], t);
    if (complete()) {
        area += lineBand(m_points[2], m_points[3], t);
        area += lineBand(m_derivedPoints[0], m_derivedPoints[1], t);
        // N may lie outside the segment from point 2 to point 3, so the stretch joining it to
        // point 2 gets a band too, matching the dashed line in paint().
        area += lineBand(m_derivedPoints[1], m_points[2], t);
    }
    return area;
}

double KvParallel::distance() const
{
    return complete() ? G::distance(m_derivedPoints[0], m_derivedPoints[1]) : -1;
}

void KvParallel::paint(QPainter* painter)
{
    if (m_points.size() < 2)
        return;
    const QPointF o = paintOffset();
    painter->drawLine(m_points[0] + o, m_points[1] + o);
    if (!complete())
        return;
    painter->drawLine(m_points[2] + o, m_points[3] + o);
    // The save and restore pair keeps the dashed pen from reaching the label drawn afterwards.
    painter->save();
    setDashed(painter);
    drawClippedLine(painter, m_derivedPoints[0], m_derivedPoints[1]);
    drawClippedLine(painter, m_derivedPoints[1], m_points[2]);
    painter->restore();
    if (m_shownItems & eLabelDistance)
        paintLabelLines(painter, {qMakePair(int(eLineDistance), 0)});
}
