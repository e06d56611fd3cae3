/*
 * Draws and hit-tests a horizontal cross-hair line whose two points exist from construction on.
 * The other methods index both points without a size check, so setPoint only replaces them and
 * never adds one.
 */
#include "measure/kvcrosshline.h"

#include <QPainter>

KvCrossHLine::KvCrossHLine()
    : KvShape(eShapeCrossHLine)
{
    m_points << QPointF(0, 0) << QPointF(0, 0);
}

void KvCrossHLine::setPoint(int index, const QPointF& p)
{
    if (index >= 0 && index < 2)
        m_points[index] = p;
}

QList<QRectF> KvCrossHLine::handleRects()
{
    m_handleRects.clear();
    for (const QPointF& pt : m_points)
        m_handleRects.append(handleSquare(pt));
    // The third square marks the middle of the line; hitHandle refuses all three.
    m_handleRects.append(handleSquare((m_points[0] + m_points[1]) / 2));
    return m_handleRects;
}

bool KvCrossHLine::hitHandle(const QPointF&) const { return false; }

// Hit within 4 pixels of the line; never when hidden or locked.
bool KvCrossHLine::hitTest(const QPointF& p)
{
    if (!m_visible || m_locked)
        return false;
    // A line at y 100 is hit from y 96 to 104. Normalizing allows the ends to be stored right to
    // left.
    return QRectF(QPointF(m_points[0].x(), m_points[0].y() - 4), QPointF(m_points[1].x(), m_points[1].y() + 4)).normalized().contains(p);
}

void KvCrossHLine::moveBy(const QPointF& delta)
{
    // The horizontal part of the drag is dropped, so both ends keep their x.
    for (QPointF& pt : m_points)
        pt += QPointF(0, delta.y());
}

KvHitArea KvCrossHLine::hitRegion(int tolerance) const
{
    return lineBand(m_points[0], m_points[1], tolerance);
}

void KvCrossHLine::paint(QPainter* painter)
{
    const QPointF o = paintOffset();
    painter->drawLine(m_points[0] + o, m_points[1] + o);
}
