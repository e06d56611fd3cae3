#include "measure/kvhline.h"

KvHLine::KvHLine()
    : KvLineShape(eShapeHLine)
{
}

// Hit within 4 pixels above or below the line; a hidden or locked line is
// never hit.
bool KvHLine::hitTest(const QPointF& p)
{
    if (m_points.size() < 2 || !m_visible || m_locked)
        return false;
    const QRectF r = QRectF(QPointF(m_points[0].x(), m_points[0].y() - 4),
                            QPointF(m_points[1].x(), m_points[1].y() + 4)).normalized();
    return r.contains(p);
}

void KvHLine::setPoint(int index, const QPointF& p)
{
    if (index < 0 || index > m_points.size())
        return;
    if (index < m_points.size()) {
        m_points[index].setX(p.x());
        return;
    }
    m_points.append(index == 0 ? p : QPointF(p.x(), m_points[0].y()));
}
