/*
 * Holds two pairs of parallel lines and measures between their centre lines. setPoint first
 * constrains the point, then rebuilds the centre line ends, and from those the two ends of the
 * measured distance. Label, hit region, distance and painting read these stored results, so a
 * point changed in another way needs both update calls, in that order.
 */
#include "measure/kvtwoparallels.h"

#include <QPainter>

#include "measure/shapegeometry.h"

namespace G = ShapeGeometry;

namespace {
// The ends of the centre line of the lines a0a1 and b0b1, pairing the ends
// that lie on the same side.
void centreLine(const QPointF& a0, const QPointF& a1, const QPointF& b0, const QPointF& b1, QList<QPointF>* out)
{
    // The sign tells whether both lines run the same way in x. For (0, 0) to (10, 0) and (10, 4)
    // to (0, 4) the product is -100, so the ends are paired crosswise and give (0, 2) and (10, 2);
    // paired in order, both midpoints would fall on (5, 2).
    if ((b0.x() - b1.x()) * (a0.x() - a1.x()) >= 0)
        *out << G::midpoint(a0, b0) << G::midpoint(a1, b1);
    else
        *out << G::midpoint(a0, b1) << G::midpoint(a1, b0);
}
} // namespace

KvTwoParallels::KvTwoParallels()
    : KvShape(eShapeTwoParallels)
{
    m_supportedItems = eLabelDistance;
    m_shownItems = eLabelDistance;
}

bool KvTwoParallels::hitTest(const QPointF& p)
{
    return m_points.size() >= 8 && KvShape::hitTest(p);
}

// Points 3, 5 and 7 stay on the parallel to P0P1 through the point before;
// once complete, the other points slide along their own lines.
void KvTwoParallels::setPoint(int index, const QPointF& p)
{
    const int n = m_points.size();
    // An index equal to the count passes, as it stands for the next point to be placed.
    if (index < 0 || index > n)
        return;
    const QPointF dir = point(1) - point(0);
    // With P0P1 along the x axis and P2 at (0, 5), a third point asked for at (8, 9) lands on (8,
    // 5).
    if ((index == 3 || index == 5 || index == 7) && n >= index)
        KvShape::setPoint(index, G::foot(p, m_points[index - 1], dir));
    else if (index != 3 && index != 5 && index != 7 && index < 8 && n == 8)
        m_points[index] = G::foot(p, m_points[index], dir);
    else
        KvShape::setPoint(index, p);
    updateDecorPoints();
    updateDerivedPoints();
}

void KvTwoParallels::updateDecorPoints()
{
    m_decorPoints.clear();
    // Pair 1 fills entries 0 and 1, pair 2 entries 2 and 3; the code below relies on these
    // positions.
    if (m_points.size() >= 4)
        centreLine(m_points[0], m_points[1], m_points[2], m_points[3], &m_decorPoints);
    if (m_points.size() >= 8)
        centreLine(m_points[4], m_points[5], m_points[6], m_points[7], &m_decorPoints);
}

void KvTwoParallels::updateDerivedPoints()
{
    m_derivedPoints.clear();
    if (m_points.size() < 8 || m_decorPoints.size() < 4)
        return;
    const QPointF d0 = G::midpoint(m_decorPoints[0], m_decorPoints[1]);
    m_derivedPoints << d0 << G::foot(d0, m_decorPoints[2], m_decorPoints[1] - m_decorPoints[0]);
}

QRectF KvTwoParallels::labelRect() const
{
    if (!complete() || !(m_shownItems & eLabelDistance))
        return QRectF();
    return labelLineRect(labelLine(eLineDistance, 0), 0);
}

QPointF KvTwoParallels::labelAnchor() const
{
    return complete() ? G::midpoint(m_derivedPoints[0], m_derivedPoints[1]) : QPointF(0, 0);
}

KvHitArea KvTwoParallels::hitRegion(int t) const
{
    KvHitArea area;
    const QList<QPointF>& p = m_points;
    if (p.size() >= 2)
        area += lineBand(p[0], p[1], t);
    if (p.size() >= 4) {
        area += lineBand(p[2], p[3], t);
        area += lineBand(G::midpoint(p[0], p[2]), G::midpoint(p[1], p[3]), t);
    }
    if (p.size() >= 6)
        area += lineBand(p[4], p[5], t);
    if (complete()) {
        area += lineBand(p[6], p[7], t);
        area += lineBand(G::midpoint(p[4], p[6]), G::midpoint(p[5], p[7]), t);
        area += lineBand(m_derivedPoints[0], m_derivedPoints[1], t);
        area += lineBand(m_derivedPoints[1], m_decorPoints[2], t);
    }
    return area;
}

double KvTwoParallels::distance() const
{
    return complete() ? G::distance(m_derivedPoints[0], m_derivedPoints[1]) : -1;
}

void KvTwoParallels::paint(QPainter* painter)
{
    const QPointF o = paintOffset();
    // Stepping by two draws whole lines only: with three points, the third waits for its partner.
    for (int i = 0; i + 1 < m_points.size(); i += 2)
        painter->drawLine(m_points[i] + o, m_points[i + 1] + o);
    painter->save();
    setDashed(painter);
    for (int i = 0; i + 1 < m_decorPoints.size(); i += 2)
        painter->drawLine(m_decorPoints[i] + o, m_decorPoints[i + 1] + o);
    if (complete()) {
        drawClippedLine(painter, m_derivedPoints[0], m_derivedPoints[1]);
        drawClippedLine(painter, m_derivedPoints[1], m_decorPoints[2]);
    }
    painter->restore();
    if (complete() && (m_shownItems & eLabelDistance))
        paintLabelLines(painter, {qMakePair(int(eLineDistance), 0)});
}
