#include "measure/kvcircle.h"

#include "measure/shapegeometry.h"

KvCircle::KvCircle()
    : KvCircleShape(eShapeCircle, 2)
{
}

QPointF KvCircle::labelAnchor() const
{
    return complete() ? m_points[0] : QPointF(0, 0);
}

double KvCircle::diameter() const
{
    return m_points.size() >= 2 ? 2 * ShapeGeometry::distance(m_points[0], m_points[1]) : -1;
}

// From the point opposite the rim point, through the centre, to it.
void KvCircle::dashedDiameter(QPointF* a, QPointF* b) const
{
    *a = 2 * m_points[0] - m_points[1];
    *b = m_points[1];
}
