/*
 * Draws a single point as a plus sign and labels it with its position. The square from
 * boundingRect() is the common basis: it gives the plus its arms, hitTest its target and hitRegion
 * its box, so changing its size changes all three.
 */
#include "measure/kvpoint.h"

#include <QPainter>
#include <cmath>

KvPoint::KvPoint()
    : KvShape(eShapePoint)
{
    m_supportedItems = eLabelPosition;
    m_shownItems = eLabelPosition;
}

// The square of side pen width + 12 around the point.
QRectF KvPoint::boundingRect() const
{
    if (m_points.isEmpty())
        return QRectF(0, 0, 0, 0);
    // A pen width of 2 gives a side of 14, which reaches 7 to each side of the point.
    const double side = m_penWidth + 12;
    return QRectF(m_points[0].x() - side / 2, m_points[0].y() - side / 2, side, side);
}

// Hit inside the square; a hidden or locked point is never hit.
bool KvPoint::hitTest(const QPointF& p)
{
    return m_visible && !m_locked && !m_points.isEmpty() && boundingRect().contains(p);
}

// No position counts as a handle, so a point can be picked only through its square.
bool KvPoint::hitHandle(const QPointF&) const { return false; }

KvHitArea KvPoint::hitRegion(int tolerance) const
{
    if (m_points.isEmpty())
        return KvHitArea();
    const QRectF r = boundingRect().adjusted(-tolerance, -tolerance, tolerance, tolerance);
    // Rounding goes outward, so the box never gets smaller than the widened square: edges at 0.5
    // and 20.5 become 0 and 21. Visibility and lock are not considered here, unlike in hitTest.
    return KvHitArea::box(QRectF(r.toAlignedRect()));
}

QRectF KvPoint::labelRect() const
{
    if (m_points.size() != 1 || !(m_shownItems & eLabelPosition))
        return QRectF();
    return labelLineRect(labelLine(eLinePosition, 0), 0);
}

QPointF KvPoint::labelAnchor() const
{
    return m_points.size() == 1 ? m_points[0] : QPointF(0, 0);
}

QPointF KvPoint::position() const { return point(0); }

void KvPoint::paint(QPainter* painter)
{
    if (m_points.size() != 1)
        return;
    // The offset moves the square first, so the centre and both arms taken from it are already
    // shifted.
    const QRectF r = boundingRect().translated(paintOffset());
    const QPointF c = r.center();
    painter->drawLine(QPointF(r.left(), c.y()), QPointF(r.right(), c.y()));
    painter->drawLine(QPointF(c.x(), r.top()), QPointF(c.x(), r.bottom()));
    if (m_shownItems & eLabelPosition)
        paintLabelLines(painter, {qMakePair(int(eLinePosition), 0)});
}
