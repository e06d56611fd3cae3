/*
 * Measures a base segment and a second segment held at a right angle to it. setPoint keeps the
 * right angle by projecting each requested position onto an allowed line, then refreshes the foot
 * point in m_derivedPoints. The label, the second segment and the dashed guides depend on that
 * foot through complete(), while the two lengths need only the points themselves.
 */
#include "measure/kv4ptvertical.h"

#include <QPainter>

#include "measure/shapegeometry.h"

namespace G = ShapeGeometry;

Kv4PtVertical::Kv4PtVertical()
    : KvShape(eShape4PtVertical)
{
    m_supportedItems = eLabelLength;
    m_shownItems = eLabelLength;
}

bool Kv4PtVertical::hitTest(const QPointF& p)
{
    return m_points.size() >= 4 && KvShape::hitTest(p);
}

// Point 3 stays on the perpendicular through point 2; once complete, the
// base ends slide along the base line and point 2 along its perpendicular.
void Kv4PtVertical::setPoint(int index, const QPointF& p)
{
    const int n = m_points.size();
    if (index < 0 || index > n)
        return;
    // Taken before any point changes, so a base end is projected onto the old base line and keeps
    // its direction. The perpendicular is the base turned by 90 degrees: (4, 0) gives (0, 4).
    const QPointF base = point(1) - point(0);
    const QPointF across(-base.y(), base.x());
    // Applies both when point 3 is placed and when it is moved later. With a base along x and
    // point 2 at (3, 5), a request for (7, 9) is stored as (3, 9).
    if (index == 3 && n >= 3)
        KvShape::setPoint(3, G::foot(p, m_points[2], across));
    else if ((index == 0 || index == 1) && n == 4)
        m_points[index] = G::foot(p, m_points[index], base);
    else if (index == 2 && n == 4)
        m_points[2] = G::foot(p, m_points[2], across);
    else
        KvShape::setPoint(index, p);
    updateDerivedPoints();
}

void Kv4PtVertical::updateDerivedPoints()
{
    m_derivedPoints.clear();
    if (m_points.size() < 4)
        return;
    m_derivedPoints << G::foot(m_points[2], m_points[0], m_points[1] - m_points[0]);
}

// The second length on line 0, the first above it.
QList<QPair<int, int>> Kv4PtVertical::labelLines() const
{
    QList<QPair<int, int>> lines;
    if (m_shownItems & eLabelLength)
        lines << qMakePair(int(eLineLength), 2) << qMakePair(int(eLineLength), 1);
    return lines;
}

QRectF Kv4PtVertical::labelRect() const
{
    return complete() ? labelLinesRect(labelLines()) : QRectF();
}

QPointF Kv4PtVertical::labelAnchor() const
{
    return complete() ? m_points[0] : QPointF(0, 0);
}

KvHitArea Kv4PtVertical::hitRegion(int t) const
{
    KvHitArea area;
    if (m_points.size() >= 2)
        area += lineBand(m_points[0], m_points[1], t);
    if (complete()) {
        area += lineBand(m_points[2], m_points[3], t);
        area += lineBand(m_derivedPoints[0], m_points[2], t);
    }
    return area;
}

double Kv4PtVertical::length() const
{
    // Twice the drawn segment: ends 30 apart give 60.
    return m_points.size() >= 2 ? 2 * G::distance(m_points[0], m_points[1]) : -1;
}

double Kv4PtVertical::secondDistance() const
{
    return m_points.size() >= 4 ? 2 * G::distance(m_points[2], m_points[3]) : -1;
}

void Kv4PtVertical::paint(QPainter* painter)
{
    if (m_points.size() < 2)
        return;
    const QPointF o = paintOffset();
    painter->drawLine(m_points[0] + o, m_points[1] + o);
    if (!complete())
        return;
    painter->drawLine(m_points[2] + o, m_points[3] + o);
    painter->save();
    setDashed(painter);
    // The foot may lie beyond the base ends and point 2 away from the base line; the guides bridge
    // both gaps.
    drawClippedLine(painter, m_derivedPoints[0], m_points[0]);
    drawClippedLine(painter, m_derivedPoints[0], m_points[2]);
    painter->restore();
    paintLabelLines(painter, labelLines());
}
