/*
 * Measures and marks the angle between two legs that meet at the middle point. The first leg is
 * painted and part of the hit region from two points on; the second leg, the arc, the label and
 * the value need the third. Nothing is stored besides the points, so each call computes the angle
 * afresh.
 */
#include "measure/kvangle.h"

#include <QPainter>
#include <cmath>

#include "measure/shapegeometry.h"

namespace G = ShapeGeometry;

KvAngle::KvAngle()
    : KvShape(eShapeAngle)
{
    m_supportedItems = eLabelAngle;
    m_shownItems = eLabelAngle;
}

bool KvAngle::hitTest(const QPointF& p)
{
    return m_points.size() >= 3 && KvShape::hitTest(p);
}

QRectF KvAngle::labelRect() const
{
    if (!complete() || !(m_shownItems & eLabelAngle))
        return QRectF();
    return labelLineRect(labelLine(eLineAngle, 0), 0);
}

QPointF KvAngle::labelAnchor() const
{
    return complete() ? m_points[1] : QPointF(0, 0);
}

KvHitArea KvAngle::hitRegion(int t) const
{
    KvHitArea area;
    if (m_points.size() >= 2)
        area += lineBand(m_points[0], m_points[1], t);
    if (complete())
        area += lineBand(m_points[2], m_points[1], t);
    return area;
}

double KvAngle::angle() const
{
    return complete() ? G::vertexAngle(m_points[0], m_points[1], m_points[2]) : -1;
}

void KvAngle::paint(QPainter* painter)
{
    if (m_points.size() < 2)
        return;
    const QPointF o = paintOffset();
    painter->drawLine(m_points[0] + o, m_points[1] + o);
    if (!complete())
        return;
    painter->drawLine(m_points[1] + o, m_points[2] + o);
    // A negative value means there is no angle, and the arc is left out.
    const double s = angle();
    if (s >= 0) {
        // The arc of radius 20 lies inside the measured angle: it starts at
        // the smaller leg direction and turns towards the other one.
        const double c = G::screenDirection(m_points[1], m_points[0]);
        const double e = G::screenDirection(m_points[1], m_points[2]);
        // Directions 350 and 20 differ by 330, so the 30 degree arc starts at 20 and runs
        // backwards through 0 to 350. Directions 40 and 100 start at 40 and run forwards by 60.
        const double sweep = std::abs(c - e) > 180 ? -s : s;
        painter->save();
        setDashed(painter);
        painter->drawArc(QRectF(m_points[1].x() - 20, m_points[1].y() - 20, 40, 40).translated(o),
                         int(std::min(c, e) * 16), int(sweep * 16));
        painter->restore();
    }
    if (m_shownItems & eLabelAngle)
        paintLabelLines(painter, {qMakePair(int(eLineAngle), 0)});
}

// The arc of radius 20 around the vertex.
QRectF KvAngle::drawnExtent() const
{
    QRectF extent = KvShape::drawnExtent();
    // With legs shorter than 20 the arc reaches past the box of the points.
    if (complete())
        extent = extentWith(extent, QRectF(m_points[1].x() - 20, m_points[1].y() - 20, 40, 40));
    return extent;
}
