/*
 * Draws and hit-tests a vertical cross-hair line whose two points exist from construction on. The
 * other methods index both points without a size check, so setPoint only replaces them and never
 * adds one.
 */
#include "measure/kvcrossvline.h"

#include <QPainter>

KvCrossVLine::KvCrossVLine()
    : KvShape(eShapeCrossVLine)
{
    m_points << QPointF(0, 0) << QPointF(0, 0);
}

void KvCrossVLine::setPoint(int index, const QPointF& p)
{
    if (index >= 0 && index < 2)
        m_points[index] = p;
}

QList<QRectF> KvCrossVLine::handleRects()
{
    m_handleRects.clear();
    for (const QPointF& pt : m_points)
        m_handleRects.append(handleSquare(pt));
    // The third square marks the middle of the line; hitHandle refuses all three.
    m_handleRects.append(handleSquare((m_points[0] + m_points[1]) / 2));
    return m_handleRects;
}

bool KvCrossVLine::hitHandle(const QPointF&) const { return false; }

// Hit within 4 pixels of the line; never when hidden or locked.
bool KvCrossVLine::hitTest(const QPointF& p)
{
    if (!m_visible || m_locked)
        return false;
    // A line at x 100 is hit from x 96 to 104. Normalizing allows the ends to be stored bottom to
    // top.
    return QRectF(QPointF(m_points[0].x() - 4, m_points[0].y()), QPointF(m_points[1].x() + 4, m_points[1].y())).normalized().contains(p);
}

void KvCrossVLine::moveBy(const QPointF& delta)
{
    // The vertical part of the drag is dropped, so both ends keep their y.
    for (QPointF& pt : m_points)
        pt += QPointF(delta.x(), 0);
}

KvHitArea KvCrossVLine::hitRegion(int tolerance) const
{
    return lineBand(m_points[0], m_points[1], tolerance);
}

void KvCrossVLine::paint(QPainter* painter)
{
    const QPointF o = paintOffset();
    painter->drawLine(m_points[0] + o, m_points[1] + o);
}
