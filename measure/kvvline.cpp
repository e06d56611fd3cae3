#include "measure/kvvline.h"

KvVLine::KvVLine()
    : KvLineShape(eShapeVLine)
{
}

// Hit within 4 pixels left or right of the line; a hidden or locked line is
// never hit.
bool KvVLine::hitTest(const QPointF& p)
{
    if (m_points.size() < 2 || !m_visible || m_locked)
        return false;
    const QRectF r = QRectF(QPointF(m_points[0].x() - 4, m_points[0].y()),
                            QPointF(m_points[1].x() + 4, m_points[1].y())).normalized();
    return r.contains(p);
}

void KvVLine::setPoint(int index, const QPointF& p)
{
    if (index < 0 || index > m_points.size())
        return;
    if (index < m_points.size()) {
        m_points[index].setY(p.y());
        return;
    }
    m_points.append(index == 0 ? p : QPointF(m_points[0].x(), p.y()));
}
